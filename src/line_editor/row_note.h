#ifndef COMMITFORM_LINE_EDITOR_ROW_NOTE_H_
#define COMMITFORM_LINE_EDITOR_ROW_NOTE_H_

#include <string>

namespace commitform {

// A short text shown beside an answer while it is edited, at the right end
// of the answer's first row (LineRenderer::SetNote): never part of the
// answer, never left on the screen once it is confirmed.
struct RowNote {
  // How it is drawn: dimmed, in a warning colour (yellow), or in an alarming
  // one (red).
  enum class Tone { kPlain, kWarning, kAlarm };

  std::string text;  // printable characters of one line; "" shows nothing
  Tone tone = Tone::kPlain;

  bool operator==(const RowNote&) const = default;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_ROW_NOTE_H_
