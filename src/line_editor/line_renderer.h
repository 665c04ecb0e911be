#ifndef COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_
#define COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace commitform {

// The terminal's window, in character cells.
struct ScreenSize {
  int columns = 80;
  int rows = 24;
};

// Keeps an answer being edited on a terminal: the prompt, the text after it,
// wrapped at the terminal's width as the terminal wraps them (a wide
// character that does not fit at the end of a row starts the next one), and
// the cursor in its place. Each method returns the bytes to write, as one
// piece; it uses only CR, LF and the ANSI cursor-up, cursor-forward, home and
// erase sequences. Widths come from the terminal at each call, so a resized
// window is drawn right from the next call on (the terminal is taken to re-wrap
// what it shows, as current terminals do).
class LineRenderer {
 public:
  // The prompt has just been written from the start of a row; the cursor
  // stands after it, with nothing typed yet.
  explicit LineRenderer(std::string_view prompt);

  // Redraws prompt and text over what is shown and puts the cursor at byte
  // `cursor` of `text`. The text before byte `changed_from` is as last drawn
  // (npos: the text is unchanged, only the cursor may have moved).
  std::string Update(std::string_view text, size_t cursor, size_t changed_from,
                     ScreenSize size);

  // Draws prompt and text anew from the start of the cursor's row, taking
  // nothing as shown (after the program was stopped and resumed, say).
  std::string DrawAnew(std::string_view text, size_t cursor, ScreenSize size);

  // Clears the screen and draws prompt and text at the top.
  std::string ClearScreen(std::string_view text, size_t cursor,
                          ScreenSize size);

  // Enter: shows `text` with the cursor after it, then moves to the start of
  // the next row, as the terminal's echo of a line feed does.
  std::string Finish(std::string_view text, ScreenSize size);

  // Moves the cursor from where it was last drawn to after the end of the
  // text, drawing nothing: where the run is cut short (an interrupt, a
  // stop), what the shell prints then follows the answer rather than
  // overwriting it.
  std::string ToEnd(ScreenSize size) const;

 private:
  // Appends prompt and text, a line feed if they end at a row's end, and the
  // move to the cursor's place; remembers what was drawn.
  void Draw(std::string& out, std::string_view text, size_t cursor,
            int columns);

  std::string prompt_;
  std::string shown_text_;   // the text as last drawn
  size_t shown_cursor_ = 0;  // the cursor as last drawn
  bool prompt_only_ = true;  // nothing drawn yet: only the prompt is shown
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_LINE_RENDERER_H_
