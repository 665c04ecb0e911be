#include "line_editor/line_renderer.h"

#include <algorithm>
#include <string>

#include "line_editor/char_width.h"

namespace commitform {
namespace {

// A place on the screen relative to the start of the prompt's first row.
// `column` may equal the width: the terminal's pending wrap, where the cursor
// still shows in the last column and the next character starts a new row.
struct Place {
  int row = 0;
  int column = 0;
};

// Follows the terminal's cursor as it writes characters at a given width.
class Layout {
 public:
  explicit Layout(int columns) : columns_(std::max(columns, 1)) {}

  // Moves over `text` as the terminal does when it is written.
  void Write(std::string_view text) {
    while (!text.empty()) {
      Utf8Char c = DecodeUtf8(text);
      bool valid = c.kind == Utf8Char::Kind::kValid;
      Advance(valid ? CharWidth(c.code_point) : 1);
      text.remove_prefix(valid ? c.length : 1);
    }
  }

  // Where the editor's cursor is shown when `rest` follows it: on the
  // first character of `rest`, which may have to start the next row; after
  // the end of the text, at the start of the next row when the text filled
  // its row (the drawing ends with a line feed then).
  Place Before(std::string_view rest) const {
    int width = 0;
    if (!rest.empty()) {
      Utf8Char c = DecodeUtf8(rest);
      width = c.kind == Utf8Char::Kind::kValid ? CharWidth(c.code_point) : 1;
    }
    if (AtRowEnd() || (width > 0 && Wraps(width))) return {place_.row + 1, 0};
    return place_;
  }

  const Place& place() const { return place_; }
  bool AtRowEnd() const { return place_.column == columns_; }

 private:
  bool Wraps(int width) const {
    return place_.column > 0 && place_.column + width > columns_;
  }

  void Advance(int width) {
    if (width == 0) return;  // joins the character before it
    if (Wraps(width)) place_ = {place_.row + 1, 0};
    // A wide character on a one-column terminal takes the row on its own.
    place_.column = std::min(place_.column + width, columns_);
  }

  int columns_;
  Place place_;
};

void AppendMove(std::string& out, char command, int count) {
  if (count <= 0) return;
  out.append("\x1b[").append(std::to_string(count)).push_back(command);
}

// Where prompt and text put the cursor at byte `cursor` of the text, and
// where the drawing leaves it after the text: at the start of the next row
// when the text ends exactly at a row's end (Draw wraps there).
struct Drawing {
  Place cursor;
  Place end;
  bool ends_row = false;
};

Drawing Lay(std::string_view prompt, std::string_view text, size_t cursor,
            int columns) {
  Layout layout(columns);
  layout.Write(prompt);
  layout.Write(text.substr(0, cursor));
  Drawing drawing;
  drawing.cursor = layout.Before(text.substr(cursor));
  layout.Write(text.substr(cursor));
  drawing.end = layout.place();
  drawing.ends_row = layout.AtRowEnd();
  if (drawing.ends_row) drawing.end = {drawing.end.row + 1, 0};
  return drawing;
}

}  // namespace

LineRenderer::LineRenderer(std::string_view prompt) : prompt_(prompt) {}

std::string LineRenderer::Update(std::string_view text, size_t cursor,
                                 size_t /*changed_from*/, ScreenSize size) {
  const int columns = size.columns;
  // The row of the cursor as drawn last, at today's width: the terminal has
  // re-wrapped what it shows if the width changed.
  int cursor_row = 0;
  if (prompt_only_) {
    // The prompt was written and nothing after it: at a pending wrap the
    // cursor is still on the prompt's last row.
    Layout shown(columns);
    shown.Write(prompt_);
    cursor_row = shown.place().row;
  } else {
    cursor_row = Lay(prompt_, shown_text_, shown_cursor_, columns).cursor.row;
  }
  std::string out = "\r";
  AppendMove(out, 'A', cursor_row);
  out.append("\x1b[J");
  Draw(out, text, cursor, columns);
  return out;
}

std::string LineRenderer::DrawAnew(std::string_view text, size_t cursor,
                                   ScreenSize size) {
  const int columns = size.columns;
  std::string out = "\r\x1b[J";
  Draw(out, text, cursor, columns);
  return out;
}

std::string LineRenderer::ClearScreen(std::string_view text, size_t cursor,
                                      ScreenSize size) {
  const int columns = size.columns;
  std::string out = "\x1b[H\x1b[2J";
  Draw(out, text, cursor, columns);
  return out;
}

std::string LineRenderer::Finish(std::string_view text, ScreenSize size) {
  const int columns = size.columns;
  std::string out = Update(text, text.size(), 0, size);
  // Unless the text ended at a row's end and the cursor went to the next row
  // already, move there as the echo of the line feed would.
  if (!Lay(prompt_, text, text.size(), columns).ends_row) out.append("\r\n");
  return out;
}

std::string LineRenderer::ToEnd(ScreenSize size) const {
  const int columns = size.columns;
  std::string out;
  if (prompt_only_) return out;
  const Drawing drawing = Lay(prompt_, shown_text_, shown_cursor_, columns);
  if (drawing.cursor.row == drawing.end.row &&
      drawing.cursor.column == drawing.end.column) {
    return out;
  }
  AppendMove(out, 'B', drawing.end.row - drawing.cursor.row);
  out.push_back('\r');
  AppendMove(out, 'C', drawing.end.column);
  return out;
}

void LineRenderer::Draw(std::string& out, std::string_view text, size_t cursor,
                        int columns) {
  out.append(prompt_).append(text);
  const Drawing drawing = Lay(prompt_, text, cursor, columns);
  // Leave no pending wrap behind: where the cursor goes after it differs
  // between terminals, and moving up from it is ambiguous. A space makes the
  // terminal wrap the row itself (a line feed would be a hard break, which
  // a terminal re-wrapping the line at another width keeps); the space is
  // erased with everything else at the next redraw.
  if (drawing.ends_row) out.append(" \r");
  const Place& from = drawing.end;
  const Place& to = drawing.cursor;
  if (to.row != from.row || to.column != from.column) {
    AppendMove(out, 'A', from.row - to.row);
    out.push_back('\r');
    AppendMove(out, 'C', to.column);
  }
  shown_text_ = text;
  shown_cursor_ = cursor;
  prompt_only_ = false;
}

}  // namespace commitform
