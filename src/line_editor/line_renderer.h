#ifndef COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_
#define COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/output.h"
#include "line_editor/line_layout.h"
#include "line_editor/row_note.h"

namespace commitform {

// The terminal's window, in character cells.
struct ScreenSize {
  int columns = 80;
  int rows = 24;
  bool operator==(const ScreenSize&) const = default;
};

// Keeps an answer being edited on a terminal: the prompt, the text after it
// and the cursor in its place. The text is wrapped at the window's width as
// the terminal wraps it (a wide character that does not fit at the end of a
// row starts the next one); a line break in it starts a new row, a tab is
// drawn as spaces to the next multiple of 8 columns of its row.
//
// An answer taller than the window is shown through a window of rows that
// always holds the cursor's row (and the row of the character before it): the
// rows are drawn in place, from the window's first row, and scrolled with
// line insertion and deletion, so no row of the answer is ever pushed into
// the terminal's scrollback while it is edited.
//
// Each call writes only what changed: a cursor movement moves the cursor, an
// edit redraws from the change to the end of what the window shows. The rows
// are laid out once per call, and only as far as needed: the rows before a
// change are kept from the calls before.
//
// The text may be drawn marked, in reverse video, as a suggestion (MarkText),
// and a short note may stand at the right end of the answer's first row
// (SetNote); neither is ever written by Finish, which writes what the
// scrollback keeps.
//
// Each method returns the bytes to write, as one piece; they use only CR, LF,
// spaces, the text's characters, the note's, and the ANSI cursor movement,
// home, erase, insert-line, delete-line and character attribute sequences
// (reverse video, dim, the colour of the characters, each set and reset on its
// own). Only ClearScreen clears the whole
// window (which some terminals keep in the scrollback, as they do for any
// clear): no other erase starts at the window's first cell. The window's size
// comes with each call: after a resize the terminal is taken to have re-wrapped
// what it shows, as current terminals do, and the answer is drawn anew.
class LineRenderer {
 public:
  // The prompt has just been written from the start of a row; the cursor
  // stands after it, with nothing typed yet.
  explicit LineRenderer(std::string_view prompt);

  // From the next drawing on, the text is drawn marked (in reverse video, as
  // a selection) or plainly; when that changes, all of it is drawn anew.
  void MarkText(bool marked) { marked_ = marked; }

  // `note` gives the note to show for the text as it stands; it is asked
  // only when the answer's first row may have room for one. The note stands
  // at the right end of that row while it is in view, where the row has room
  // for it after the prompt and the text on it with two columns to spare: the
  // text always wins the space, and no character moves for the note.
  void SetNote(std::function<RowNote(std::string_view text)> note) {
    note_ = std::move(note);
  }

  // Shows `text` and puts the cursor at its byte `cursor`. The text before
  // byte `changed_from` is as last drawn (npos: the text is unchanged, only
  // the cursor may have moved).
  std::string Update(std::string_view text, size_t cursor, size_t changed_from,
                     ScreenSize size);

  // Draws prompt and text anew from the start of the cursor's row, taking
  // nothing as shown (after the program was stopped and resumed, say).
  std::string DrawAnew(std::string_view text, size_t cursor, ScreenSize size);

  // Clears the window and draws prompt and text at its top.
  std::string ClearScreen(std::string_view text, size_t cursor,
                          ScreenSize size);

  // Enter: writes prompt and text out whole from the first row shown, as the
  // terminal's echo would have written them, and moves to the start of the
  // next row. The window then shows the answer's last rows; the rows above
  // them go into the scrollback after what came before the prompt, so that
  // it keeps the whole answer.
  std::string Finish(std::string_view text, ScreenSize size);
  // The same, written to `out` in pieces rather than held whole.
  void Finish(std::string_view text, ScreenSize size, Output& out);

  // Moves the cursor from where it was last drawn to after the end of what
  // is drawn, drawing nothing but erasing the note: where the run is cut
  // short (an interrupt, a stop), what the shell prints then follows the
  // answer rather than overwriting it, and what stays is prompt and answer.
  // A few short moves.
  std::string ToEnd(ScreenSize size) const;

  // Moves the cursor to the start of the row `rows_above` rows above the
  // drawing's first row, drawing nothing; nullopt when those rows may no
  // longer be in the window (the window changed, or they and the drawing do
  // not fit in it). What is written after them is then drawn by DrawAnew.
  std::optional<std::string> AboveDrawing(int rows_above,
                                          ScreenSize size) const;

  // The rows from the drawing's first row to the one its end is on.
  int DrawnRows() const;

  // Erases prompt and text and the `rows_above` rows above them, as far as
  // they are in the window, and leaves the cursor at the start of the first
  // row erased. Nothing is drawn afterwards.
  std::string Erase(int rows_above, ScreenSize size);

 private:
  // A place in the window, from the row where the drawing starts. `column`
  // may equal the width: the terminal's pending wrap, where the cursor still
  // shows in the last column and the next character starts a new row.
  struct Place {
    int row = 0;
    int column = 0;
    bool operator==(const Place&) const = default;
  };
  // A place of the text in the layout, from where drawing can start.
  struct Spot {
    size_t row = 0;
    int column = 0;
    size_t offset = 0;
  };

  // Where the cursor goes in the layout: its row and column, and the first
  // row that must be shown with it.
  struct CursorRows {
    size_t row = 0;
    int column = 0;
    size_t first = 0;
  };

  // What Update shows: the first and last layout rows, and where a change
  // among them starts to be drawn.
  struct Frame {
    size_t top = 0;
    size_t last = 0;
    bool has_change = false;
    Spot change;
  };

  // Update after the window changed size, or before the first drawing.
  void DrawResized(std::string& out, ScreenSize window,
                   const PromptedText& content, size_t cursor,
                   size_t change_at);
  Frame FrameFor(const PromptedText& content, const CursorRows& place,
                 size_t change_at);
  // Draws from `from` to `last`, erasing what was shown there.
  void Redraw(std::string& out, const PromptedText& content, Spot from,
              size_t last);
  // Update's ways from the rows shown to the frame's: a few rows forward or
  // back by deleting or inserting lines at the window's top, or a jump that
  // draws every row anew.
  void ScrollForward(std::string& out, const PromptedText& content,
                     const Frame& frame);
  void ScrollBack(std::string& out, const PromptedText& content,
                  const Frame& frame);
  void Jump(std::string& out, const PromptedText& content, const Frame& frame);
  Spot RowStart(const PromptedText& content, size_t row) const;

  // DrawAnew and ClearScreen: `start` takes the cursor to the drawing's
  // first row (the window's top when `at_window_top`), from where all is
  // drawn with nothing taken as shown.
  std::string DrawFromScratch(std::string_view start, bool at_window_top,
                              std::string_view text, size_t cursor,
                              ScreenSize size);
  CursorRows PlaceCursor(const PromptedText& content, size_t cursor);
  // Takes the cursor to the drawing's first row after the window changed
  // size (or before the first drawing) and erases from there on.
  std::string ReturnAfterResize(ScreenSize window);
  // Draws the rows around the cursor from the drawing's first row, where the
  // terminal's cursor stands and nothing is shown.
  void DrawWhole(std::string& out, const PromptedText& content, size_t cursor,
                 bool keep_top);
  // The layout row to show first, so that the cursor's row `row` and the
  // row `first` before it are shown.
  size_t ChooseTop(const PromptedText& content, size_t row, size_t first,
                   bool keep_top, bool may_scroll);
  // The last layout row shown when `top` is shown first.
  size_t LastShown(const PromptedText& content, size_t top);
  // Where drawing starts to show a change from `offset` on.
  Spot ChangeStart(const PromptedText& content, size_t offset);
  // Writes the rows from `from` to `last` (top_ shown first); the terminal's
  // cursor is at `from` and nothing is shown after it.
  void Write(std::string& out, const PromptedText& content, Spot from,
             size_t last);
  // Writes the characters of one row from `from`, at `column`, marked where
  // they are the text's and marked_ says so.
  RowWalk WriteRow(std::string& out, const PromptedText& content, size_t from,
                   int column) const;
  // The column where the note starts on the row `walk` went through (the
  // note's row), if the note fits there.
  std::optional<int> NoteColumn(const PromptedText& content,
                                const RowWalk& walk);
  // Draws the note after its row was written up to `walk`: returns where the
  // terminal's cursor is left.
  int WriteNote(std::string& out, const PromptedText& content,
                const RowWalk& walk);
  // Draws the note anew, or erases it, where it changed while its row was
  // not written.
  void UpdateNote(std::string& out, const PromptedText& content);
  bool NoteRowInView() const;
  bool NoteInView() const;
  // Erases from the terminal's cursor to the end of the window.
  void EraseBelow(std::string& out);
  void MoveTo(std::string& out, Place to);
  // Notes what is shown for the calls to come.
  void Remember(const PromptedText& content, std::string_view text,
                size_t cursor, bool text_changed);

  std::string prompt_;
  RowLayout layout_;
  bool drawn_ = false;     // false: only the prompt is shown
  bool finished_ = false;  // Finish was called
  ScreenSize size_;        // the window at the last drawing
  size_t top_ = 0;         // the layout row shown on the drawing's first row
  int rows_shown_ = 0;     // rows of the window the drawing takes
  // The drawing starts on the window's first row; rows may be inserted and
  // deleted there to scroll it.
  bool anchored_ = false;
  Place cursor_;  // where the terminal's cursor is
  Place end_;     // where the characters drawn end
  // While the whole answer fits and is not anchored (so it is small): the
  // text and cursor as drawn, to follow the terminal's re-wrapping of them.
  std::string shown_text_;
  size_t shown_cursor_ = 0;

  bool marked_ = false;        // the text is to be drawn marked
  bool drawn_marked_ = false;  // it is shown marked

  std::function<RowNote(std::string_view)> note_;
  // The note asked for last, and the text it was asked for.
  std::optional<RowNote> note_asked_;
  std::string note_asked_for_;
  size_t note_row_ = 0;      // the layout row it goes on: the answer's first
  bool note_shown_ = false;  // on that row, as note_drawn_, from note_column_
  RowNote note_drawn_;
  int note_column_ = 0;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_
