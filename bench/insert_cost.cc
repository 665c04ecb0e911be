// What the renderer costs for a character typed at the start of a long
// Chinese answer (65,536 characters, a window of 120x40), counted in
// instructions, which a busy machine does not disturb. The program lays the
// answer out and draws it, then types `keys` characters at its start; the
// cost of one key is the difference of two counts divided by the keys.
// Built from the sources of the renderer (line_renderer, line_layout,
// char_width) and of base (utf8, output, system_call) with -O2, then run
// under valgrind --tool=callgrind with 0 and with 50 keys.
#include <cstdlib>
#include <string>

#include "line_editor/line_renderer.h"

int main(int argc, char** argv) {
  using commitform::LineRenderer;
  const int keys = argc > 1 ? std::atoi(argv[1]) : 0;
  std::string text;
  for (int i = 0; i < 65536; ++i) {
    const char32_t cp = 0x4E00 + (i * 37) % 0x5000;  // as bench/editor_keys.py
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  LineRenderer renderer("对本次提交进行简短描述(必填): ");
  const commitform::ScreenSize size{120, 40};
  renderer.Update(text, text.size(), 0, size);
  renderer.Update(text, 0, std::string::npos, size);
  size_t written = 0;
  for (int k = 0; k < keys; ++k) {
    text.insert(0, "改");
    written += renderer.Update(text, 3, 0, size).size();
  }
  return written == 1;  // keeps the drawing from being optimised away
}
