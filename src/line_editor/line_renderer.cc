#include "line_editor/line_renderer.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "line_editor/char_width.h"

namespace commitform {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr int kTabStop = 8;

// The text marked as a suggestion: reverse video, as a selection.
constexpr std::string_view kMarkStart = "\x1b[7m";
constexpr std::string_view kMarkEnd = "\x1b[27m";

// Columns kept free between the text and the note: the cursor's, after the
// text, and one blank.
constexpr int kNoteGap = 2;

void AppendNote(std::string& out, const RowNote& note) {
  switch (note.tone) {
    case RowNote::Tone::kPlain:
      out.append("\x1b[2m").append(note.text).append("\x1b[22m");
      break;
    case RowNote::Tone::kWarning:
      out.append("\x1b[33m").append(note.text).append("\x1b[39m");
      break;
    case RowNote::Tone::kAlarm:
      out.append("\x1b[31m").append(note.text).append("\x1b[39m");
      break;
  }
}

using End = RowWalk::End;
using Kind = PromptedText::Char::Kind;

// A window of at least one cell.
ScreenSize Usable(ScreenSize size) {
  return {std::max(size.columns, 1), std::max(size.rows, 1)};
}

// ESC [ count command; nothing for a count of 0.
void AppendSequence(std::string& out, size_t count, char command) {
  if (count == 0) return;
  out.append("\x1b[");
  if (count != 1) out.append(std::to_string(count));
  out.push_back(command);
}

// The row the terminal's cursor is on after `prompt` was written from the
// start of a row: at a pending wrap it is still on the prompt's last row.
int PromptRow(std::string_view prompt, int columns) {
  const PromptedText content(prompt, "");
  int row = 0;
  size_t at = 0;
  for (;;) {
    const RowWalk walk = WalkRow(content, at, 0, columns, kNone, nullptr);
    if (walk.end == End::kContentEnd ||
        (walk.end == End::kWrapped && walk.at == content.size())) {
      return row;
    }
    ++row;
    at = walk.at;
  }
}

// Cells placed as a terminal re-wraps a line at a new width.
struct Flow {
  int columns;
  int row = 0;
  int column = 0;

  void Put(int width) {
    if (width == 0) return;
    if (column > 0 && column + width > columns) {
      ++row;
      column = 0;
    }
    column = std::min(column + width, columns);
  }
  void Break() {
    ++row;
    column = 0;
  }
  // Where the next cell goes when it is `width` wide.
  std::pair<int, int> Before(int width) const {
    if (column >= columns ||
        (width > 0 && column > 0 && column + width > columns)) {
      return {row + 1, 0};
    }
    return {row, column};
  }
};

// Where the terminal shows the cursor (at byte `cursor` of `content`) and the
// end of what was drawn, once it has re-wrapped at `columns` what was drawn at
// `old_columns`: each line (up to a line break) flows anew; tabs stay the
// spaces they were drawn as, and a row that was filled before a line break or
// at the end keeps the space drawn after it. With `note`, the first line was
// drawn to the end of its last row, where the note stood.
struct Rewrapped {
  int cursor_row = 0;
  int end_row = 0;
  int end_column = 0;
};

Rewrapped Rewrap(const PromptedText& content, size_t cursor, int old_columns,
                 int columns, bool note) {
  Flow flow{columns};
  int old = 0;  // the column where the characters were drawn
  Rewrapped result;
  const auto end_of_first_line = [&] {
    if (!note) return;
    note = false;
    for (; old < old_columns; ++old) flow.Put(1);
  };
  // Width of the cell the character at `at` was drawn in first.
  auto first_cell = [&](size_t at) {
    if (at == content.size()) return old >= old_columns ? 1 : 0;
    const PromptedText::Char c = content.At(at);
    if (c.kind == Kind::kLineBreak) return old >= old_columns ? 1 : 0;
    if (c.kind == Kind::kTab) return 1;
    return c.width;
  };
  for (size_t at = 0;;) {
    if (at == cursor) result.cursor_row = flow.Before(first_cell(at)).first;
    if (at == content.size()) {
      end_of_first_line();
      break;
    }
    const PromptedText::Char c = content.At(at);
    switch (c.kind) {
      case Kind::kLineBreak:
        end_of_first_line();
        if (old >= old_columns) flow.Put(1);
        flow.Break();
        old = 0;
        break;
      case Kind::kTab: {
        if (old >= old_columns) old = 0;
        const int width =
            std::min(kTabStop - old % kTabStop, old_columns - old);
        old += width;
        for (int i = 0; i < width; ++i) flow.Put(1);
        break;
      }
      case Kind::kPrintable:
        if (c.width > 0 && old > 0 && old + c.width > old_columns) old = 0;
        old = std::min(old + c.width, old_columns);
        flow.Put(c.width);
        break;
    }
    at += c.length;
  }
  std::tie(result.end_row, result.end_column) =
      flow.Before(first_cell(content.size()));
  return result;
}

}  // namespace

LineRenderer::LineRenderer(std::string_view prompt) : prompt_(prompt) {}

std::string LineRenderer::Update(std::string_view text, size_t cursor,
                                 size_t changed_from, ScreenSize size) {
  const ScreenSize window = Usable(size);
  const PromptedText content(prompt_, text);
  // The mark comes or goes on all of the text at once.
  if (marked_ != drawn_marked_) changed_from = 0;
  const bool changed = changed_from != kNone;
  const size_t change_at =
      changed ? prompt_.size() + std::min(changed_from, text.size()) : kNone;
  std::string out;
  if (!drawn_ || !(window == size_)) {
    DrawResized(out, window, content, cursor, change_at);
    Remember(content, text, cursor, true);
    return out;
  }
  if (changed) layout_.Invalidate(change_at);
  note_row_ = layout_.RowOf(content, prompt_.size());
  const CursorRows place = PlaceCursor(content, cursor);
  const Frame frame = FrameFor(content, place, change_at);
  const size_t rows = static_cast<size_t>(size_.rows);
  if (frame.top == top_) {
    if (frame.has_change) Redraw(out, content, frame.change, frame.last);
  } else if (anchored_ && frame.top > top_ && frame.top - top_ < rows) {
    ScrollForward(out, content, frame);
  } else if (anchored_ && frame.top < top_ && top_ - frame.top < rows &&
             !(frame.has_change && frame.change.row < top_)) {
    ScrollBack(out, content, frame);
  } else {
    Jump(out, content, frame);
  }
  if (rows_shown_ == size_.rows) anchored_ = true;
  UpdateNote(out, content);
  MoveTo(out, {static_cast<int>(place.row - top_), place.column});
  Remember(content, text, cursor, changed);
  return out;
}

void LineRenderer::DrawResized(std::string& out, ScreenSize window,
                               const PromptedText& content, size_t cursor,
                               size_t change_at) {
  const bool same_width = drawn_ && window.columns == size_.columns;
  out = ReturnAfterResize(window);
  if (!same_width) {
    layout_.Reset(window.columns);
  } else if (change_at != kNone) {
    layout_.Invalidate(change_at);
  }
  DrawWhole(out, content, cursor, same_width);
}

LineRenderer::Frame LineRenderer::FrameFor(const PromptedText& content,
                                           const CursorRows& place,
                                           size_t change_at) {
  Frame frame;
  frame.top = ChooseTop(content, place.row, place.first, true, anchored_);
  frame.last = LastShown(content, frame.top);
  if (change_at != kNone) {
    frame.change = ChangeStart(content, change_at);
    if (frame.change.row < frame.top)
      frame.change = RowStart(content, frame.top);
    frame.has_change = frame.change.row <= frame.last;
  }
  return frame;
}

void LineRenderer::Redraw(std::string& out, const PromptedText& content,
                          Spot from, size_t last) {
  MoveTo(out, {static_cast<int>(from.row - top_), from.column});
  EraseBelow(out);
  Write(out, content, from, last);
  rows_shown_ = static_cast<int>(last - top_ + 1);
}

void LineRenderer::ScrollForward(std::string& out, const PromptedText& content,
                                 const Frame& frame) {
  // The rows that stay move up, the new ones are drawn below them. Deleting
  // lines pushes nothing into the scrollback.
  const size_t gone = frame.top - top_;
  MoveTo(out, {0, 0});
  AppendSequence(out, gone, 'M');
  const size_t shown = static_cast<size_t>(rows_shown_);
  const size_t kept = shown > gone ? shown - gone : 0;
  top_ = frame.top;
  rows_shown_ = static_cast<int>(kept);
  if (frame.has_change && frame.change.row < top_ + kept) {
    Redraw(out, content, frame.change, frame.last);
  } else if (top_ + kept <= frame.last) {
    Redraw(out, content, RowStart(content, top_ + kept), frame.last);
  }
}

void LineRenderer::ScrollBack(std::string& out, const PromptedText& content,
                              const Frame& frame) {
  // The rows shown move down, the new ones are drawn above them; no change
  // lies above the rows shown.
  const size_t added = top_ - frame.top;
  MoveTo(out, {0, 0});
  AppendSequence(out, added, 'L');
  const int shown = std::min(rows_shown_ + static_cast<int>(added), size_.rows);
  top_ = frame.top;
  Write(out, content, RowStart(content, top_), top_ + added - 1);
  rows_shown_ = shown;
  if (frame.has_change) Redraw(out, content, frame.change, frame.last);
}

void LineRenderer::Jump(std::string& out, const PromptedText& content,
                        const Frame& frame) {
  // Too far to scroll, or not anchored to the window's top: all anew.
  MoveTo(out, {0, 0});
  top_ = frame.top;
  Redraw(out, content, RowStart(content, top_), frame.last);
}

LineRenderer::Spot LineRenderer::RowStart(const PromptedText& content,
                                          size_t row) const {
  return {row, 0, layout_.start(content, row)};
}

std::string LineRenderer::DrawAnew(std::string_view text, size_t cursor,
                                   ScreenSize size) {
  return DrawFromScratch("\r", false, text, cursor, size);
}

std::string LineRenderer::ClearScreen(std::string_view text, size_t cursor,
                                      ScreenSize size) {
  return DrawFromScratch("\x1b[H\x1b[2J", true, text, cursor, size);
}

std::string LineRenderer::DrawFromScratch(std::string_view start,
                                          bool at_window_top,
                                          std::string_view text, size_t cursor,
                                          ScreenSize size) {
  const ScreenSize window = Usable(size);
  const bool keep_top = drawn_ && window.columns == size_.columns;
  std::string out(start);
  size_ = window;
  cursor_ = {};
  drawn_ = true;
  anchored_ = at_window_top;
  // After a clear the window is empty already.
  if (!at_window_top) EraseBelow(out);
  // Keys may have changed the text since the last drawing.
  layout_.Reset(window.columns);
  const PromptedText content(prompt_, text);
  DrawWhole(out, content, cursor, keep_top);
  Remember(content, text, cursor, true);
  return out;
}

namespace {

// Keeps what is written, for the drawing returned whole.
class Collected : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text.append(part);
  }
  std::string text;
};

// How much of Finish's writing is held before it is written.
constexpr size_t kFinishPiece = 64 * 1024;

}  // namespace

std::string LineRenderer::Finish(std::string_view text, ScreenSize size) {
  Collected out;
  Finish(text, size, out);
  return std::move(out.text);
}

void LineRenderer::Finish(std::string_view text, ScreenSize size,
                          Output& written) {
  const ScreenSize window = Usable(size);
  std::string out;
  if (!drawn_ || !(window == size_)) {
    out = ReturnAfterResize(window);
  } else {
    MoveTo(out, {0, 0});
    EraseBelow(out);
  }
  // Everything from the prompt on, as the echo of the typed line would have
  // written it: a line break after a full row adds no row here.
  const PromptedText content(prompt_, text);
  const int columns = size_.columns;
  size_t at = 0;
  bool on_empty_row = false;  // after a full last row, at the next one
  for (;;) {
    const RowWalk walk = WalkRow(content, at, 0, columns, kNone, &out);
    if (walk.end == End::kContentEnd) break;
    if (walk.end == End::kLineBreak) {
      out.append("\r\n");
    } else if (walk.column >= columns && walk.at == content.size()) {
      // As in Write: the terminal wraps the row itself.
      out.append(" \r");
      on_empty_row = true;
    }
    at = walk.at;
    if (out.size() >= kFinishPiece) {
      written.Write(out);
      out.clear();
    }
  }
  if (!on_empty_row) out.append("\r\n");
  written.Write(out);
  finished_ = true;
}

std::string LineRenderer::ToEnd(ScreenSize size) const {
  if (!drawn_ || finished_) return "";
  const ScreenSize window = Usable(size);
  int from_row = cursor_.row;
  Place to = end_;
  int columns = size_.columns;
  const bool rewrapped = window.columns != columns && !anchored_;
  if (rewrapped) {
    // The terminal has re-wrapped the answer and not been drawn on since.
    const Rewrapped now = Rewrap(PromptedText(prompt_, shown_text_),
                                 prompt_.size() + shown_cursor_, columns,
                                 window.columns, NoteInView());
    from_row = now.cursor_row;
    to = {now.end_row, now.end_column};
    columns = window.columns;
  }
  // A pending wrap at the end of the window's last row cannot be reached by
  // moving: its last column stands in for it.
  to.column = std::min(to.column, columns - 1);
  std::string out;
  if (!rewrapped && NoteInView()) {
    // The note goes first; it stands no lower than the end.
    const int row = static_cast<int>(note_row_ - top_);
    if (row < from_row) {
      AppendSequence(out, static_cast<size_t>(from_row - row), 'A');
    } else {
      AppendSequence(out, static_cast<size_t>(row - from_row), 'B');
    }
    out.push_back('\r');
    AppendSequence(out, static_cast<size_t>(note_column_), 'C');
    out.append("\x1b[K");
    from_row = row;
  } else if (!rewrapped && cursor_ == to) {
    return out;
  }
  AppendSequence(out, static_cast<size_t>(std::max(to.row - from_row, 0)), 'B');
  out.push_back('\r');
  AppendSequence(out, static_cast<size_t>(to.column), 'C');
  return out;
}

std::optional<std::string> LineRenderer::AboveDrawing(int rows_above,
                                                      ScreenSize size) const {
  if (!drawn_ || finished_ || anchored_ || !(Usable(size) == size_) ||
      rows_above + rows_shown_ > size_.rows) {
    return std::nullopt;
  }
  std::string out = "\r";
  AppendSequence(out, static_cast<size_t>(cursor_.row + rows_above), 'A');
  return out;
}

int LineRenderer::DrawnRows() const {
  if (!drawn_) return PromptRow(prompt_, size_.columns) + 1;
  return end_.row + 1;
}

std::string LineRenderer::Erase(int rows_above, ScreenSize size) {
  if (finished_) return "";
  // The rows above a drawing anchored to the window's top have left it.
  const bool above_in_window = !anchored_;
  std::string out = ReturnAfterResize(Usable(size));
  if (above_in_window && rows_above > 0) {
    AppendSequence(out, static_cast<size_t>(rows_above), 'A');
    EraseBelow(out);
  }
  finished_ = true;
  return out;
}

std::string LineRenderer::ReturnAfterResize(ScreenSize window) {
  std::string out;
  if (!drawn_) {
    // Only the prompt is shown, re-wrapped if the width changed.
    out.push_back('\r');
    AppendSequence(out, static_cast<size_t>(PromptRow(prompt_, window.columns)),
                   'A');
    anchored_ = false;
  } else if (window.columns == size_.columns) {
    // Only the height changed: nothing was re-wrapped, but rows may have
    // been moved in or out at the window's top.
    MoveTo(out, {0, 0});
    anchored_ = false;
  } else if (anchored_) {
    out.append("\x1b[H");
  } else {
    const Rewrapped now = Rewrap(PromptedText(prompt_, shown_text_),
                                 prompt_.size() + shown_cursor_, size_.columns,
                                 window.columns, NoteInView());
    out.push_back('\r');
    AppendSequence(out, static_cast<size_t>(now.cursor_row), 'A');
  }
  size_ = window;
  cursor_ = {};
  drawn_ = true;
  EraseBelow(out);
  return out;
}

void LineRenderer::DrawWhole(std::string& out, const PromptedText& content,
                             size_t cursor, bool keep_top) {
  note_row_ = layout_.RowOf(content, prompt_.size());
  const CursorRows place = PlaceCursor(content, cursor);
  top_ = ChooseTop(content, place.row, place.first, keep_top, false);
  const size_t last = LastShown(content, top_);
  Write(out, content, RowStart(content, top_), last);
  rows_shown_ = static_cast<int>(last - top_ + 1);
  if (rows_shown_ == size_.rows) anchored_ = true;
  MoveTo(out, {static_cast<int>(place.row - top_), place.column});
}

LineRenderer::CursorRows LineRenderer::PlaceCursor(const PromptedText& content,
                                                   size_t cursor) {
  const size_t at = prompt_.size() + cursor;
  CursorRows place;
  place.row = layout_.RowOf(content, at);
  place.column = layout_.ColumnAt(content, place.row, at);
  // Also the row of the character before the cursor, where a character typed
  // at the start of a row may have gone.
  place.first = size_.rows >= 2 && place.column == 0 && place.row > 0
                    ? place.row - 1
                    : place.row;
  return place;
}

size_t LineRenderer::ChooseTop(const PromptedText& content, size_t row,
                               size_t first, bool keep_top, bool may_scroll) {
  const size_t rows = static_cast<size_t>(size_.rows);
  if (layout_.LayOutRows(content, rows + 1) <= rows && layout_.complete()) {
    return 0;  // all of it fits
  }
  if (keep_top && first >= top_ && row < top_ + rows) return top_;
  if (may_scroll) {
    if (first < top_ && top_ - first < rows) return first;
    if (row >= top_ + rows && row - (top_ + rows - 1) < rows) {
      return row - (rows - 1);
    }
  }
  // A jump: the cursor's row in the middle, or as low as the text allows.
  size_t top = row > rows / 2 ? row - rows / 2 : 0;
  const size_t known = layout_.LayOutRows(content, top + rows);
  if (layout_.complete() && known < top + rows) {
    top = known > rows ? known - rows : 0;
  }
  return top;
}

size_t LineRenderer::LastShown(const PromptedText& content, size_t top) {
  const size_t rows = static_cast<size_t>(size_.rows);
  return std::min(layout_.LayOutRows(content, top + rows), top + rows) - 1;
}

LineRenderer::Spot LineRenderer::ChangeStart(const PromptedText& content,
                                             size_t offset) {
  size_t row = layout_.RowOf(content, offset);
  if (offset == layout_.start(content, row) && row > 0) {
    // What changed may now fit at the end of the row before, or no longer
    // need the row of its own a line break after a full row takes.
    --row;
    return RowStart(content, row);
  }
  const int column = layout_.ColumnAt(content, row, offset);
  // A place after a full row cannot be reached by moving the cursor.
  if (column >= size_.columns) return RowStart(content, row);
  return {row, column, offset};
}

void LineRenderer::Write(std::string& out, const PromptedText& content,
                         Spot from, size_t last) {
  const int columns = size_.columns;
  size_t row = from.row;
  size_t at = from.offset;
  int column = from.column;
  for (;;) {
    const RowWalk walk = WriteRow(out, content, at, column);
    // The row was erased before it was written: a note on it is written
    // anew.
    const int end =
        row == note_row_ ? WriteNote(out, content, walk) : walk.column;
    if (row == last || walk.end == End::kContentEnd) {
      cursor_ = {static_cast<int>(row - top_), end};
      return;
    }
    if (walk.end == End::kLineBreak) {
      out.append("\r\n");
    } else if (walk.column >= columns &&
               (walk.at == content.size() || content.Byte(walk.at) == '\n')) {
      // The next row starts empty. A space makes the terminal wrap the row
      // itself, which leaves no pending wrap behind (where the cursor goes
      // after one differs between terminals) and keeps the rows one line
      // when the terminal re-wraps them; the space is erased with the rest
      // at the next redraw.
      out.append(" \r");
    }
    // Otherwise the terminal wraps at the next character.
    ++row;
    at = walk.at;
    column = 0;
  }
}

RowWalk LineRenderer::WriteRow(std::string& out, const PromptedText& content,
                               size_t from, int column) const {
  const int columns = size_.columns;
  if (!marked_) return WalkRow(content, from, column, columns, kNone, &out);
  const size_t text_start = prompt_.size();
  if (from < text_start) {
    const RowWalk prompt =
        WalkRow(content, from, column, columns, text_start, &out);
    if (prompt.end != End::kStopped) return prompt;
    from = prompt.at;
    column = prompt.column;
  }
  // Set and reset within the row: line breaks, erases and moves come
  // unmarked.
  const size_t before = out.size();
  out.append(kMarkStart);
  const RowWalk walk = WalkRow(content, from, column, columns, kNone, &out);
  if (out.size() == before + kMarkStart.size()) {
    out.resize(before);
  } else {
    out.append(kMarkEnd);
  }
  return walk;
}

std::optional<int> LineRenderer::NoteColumn(const PromptedText& content,
                                            const RowWalk& walk) {
  const int columns = size_.columns;
  // Only a row that the text does not fill has room.
  if (!note_ || (walk.end != End::kLineBreak && walk.end != End::kContentEnd) ||
      walk.column + kNoteGap >= columns) {
    return std::nullopt;
  }
  if (!note_asked_ || note_asked_for_ != content.text()) {
    note_asked_ = note_(content.text());
    note_asked_for_.assign(content.text());
  }
  const int width = TextWidth(note_asked_->text);
  if (width == 0 || walk.column + kNoteGap + width > columns) {
    return std::nullopt;
  }
  return columns - width;
}

int LineRenderer::WriteNote(std::string& out, const PromptedText& content,
                            const RowWalk& walk) {
  const std::optional<int> column = NoteColumn(content, walk);
  note_shown_ = column.has_value();
  if (!column) return walk.column;
  AppendSequence(out, static_cast<size_t>(*column - walk.column), 'C');
  AppendNote(out, *note_asked_);
  note_drawn_ = *note_asked_;
  note_column_ = *column;
  return size_.columns;
}

void LineRenderer::UpdateNote(std::string& out, const PromptedText& content) {
  if (!NoteRowInView()) {
    note_shown_ = false;  // erased or scrolled away with its row
    return;
  }
  const RowWalk walk = WalkRow(content, layout_.start(content, note_row_), 0,
                               size_.columns, kNone, nullptr);
  const std::optional<int> column = NoteColumn(content, walk);
  if (column && note_shown_ && *column == note_column_ &&
      note_drawn_ == *note_asked_) {
    return;
  }
  if (!column && !note_shown_) return;
  const int row = static_cast<int>(note_row_ - top_);
  // A new note as wide as the old one or wider covers it.
  if (note_shown_ && (!column || *column > note_column_)) {
    MoveTo(out, {row, note_column_});
    out.append("\x1b[K");
  }
  note_shown_ = false;
  if (!column) return;
  MoveTo(out, {row, *column});
  AppendNote(out, *note_asked_);
  cursor_ = {row, size_.columns};
  note_shown_ = true;
  note_drawn_ = *note_asked_;
  note_column_ = *column;
}

bool LineRenderer::NoteRowInView() const {
  return note_row_ >= top_ &&
         note_row_ - top_ < static_cast<size_t>(rows_shown_);
}

bool LineRenderer::NoteInView() const { return note_shown_ && NoteRowInView(); }

void LineRenderer::EraseBelow(std::string& out) {
  // The note goes with its row, or with all the rows.
  if (cursor_ == Place{0, 0} ||
      static_cast<long>(cursor_.row) <=
          static_cast<long>(note_row_) - static_cast<long>(top_)) {
    note_shown_ = false;
  }
  if (!(cursor_ == Place{0, 0})) {
    out.append("\x1b[J");
    return;
  }
  // At the drawing's first cell, which may be the window's: several
  // terminals move all the window shows into the scrollback when it is
  // erased from there. So this row is erased on its own and the rest from
  // the next row on (a line feed on the window's last row scrolls it, and
  // the drawing with it, up by one: going up again finds the drawing).
  out.append("\x1b[K");
  if (size_.rows > 1) out.append("\n\x1b[J\x1b[A");
}

void LineRenderer::MoveTo(std::string& out, Place to) {
  Place from = cursor_;
  if (from == to) return;
  if (from.column >= size_.columns) {
    // Leave the pending wrap first: moving up or back from it is not the
    // same on every terminal.
    out.push_back('\r');
    from.column = 0;
  }
  if (to.row < from.row) {
    AppendSequence(out, static_cast<size_t>(from.row - to.row), 'A');
  } else if (to.row > from.row) {
    AppendSequence(out, static_cast<size_t>(to.row - from.row), 'B');
  }
  if (to.column == 0 && from.column != 0) {
    out.push_back('\r');
  } else if (to.column > from.column) {
    AppendSequence(out, static_cast<size_t>(to.column - from.column), 'C');
  } else if (to.column < from.column) {
    AppendSequence(out, static_cast<size_t>(from.column - to.column), 'D');
  }
  cursor_ = to;
}

void LineRenderer::Remember(const PromptedText& content, std::string_view text,
                            size_t cursor, bool text_changed) {
  const size_t last = top_ + static_cast<size_t>(rows_shown_) - 1;
  const RowWalk walk = WalkRow(content, layout_.start(content, last), 0,
                               size_.columns, kNone, nullptr);
  end_ = {rows_shown_ - 1, walk.column};
  drawn_marked_ = marked_;
  if (anchored_) {
    shown_text_.clear();
    return;
  }
  // Not anchored, the whole answer fits in the window: a bounded copy.
  if (text_changed) shown_text_.assign(text);
  shown_cursor_ = cursor;
}

}  // namespace commitform
