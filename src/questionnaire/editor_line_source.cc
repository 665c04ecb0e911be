#include "questionnaire/editor_line_source.h"

#include <utility>

namespace commitform {

LineSource::Line EditorLineSource::ReadLine(std::string_view prompt,
                                            const EditOptions& options) {
  Line line;
  if (hung_up_) {
    line.end = End::kHungUp;
    return line;
  }
  LineEditor::EditedLine answer = editor_.ReadLine(prompt, options);
  line.text = std::move(answer.text);
  switch (answer.end) {
    case LineEditor::End::kEnter:
      line.text.push_back('\n');
      line.end = End::kLineFeed;
      break;
    case LineEditor::End::kEndOfInput:
      line.end = End::kEndOfInput;
      break;
    case LineEditor::End::kHungUp:
    case LineEditor::End::kError:
    case LineEditor::End::kGateClosed:
      // What was on the screen was never confirmed.
      line.text.clear();
      line.end = End::kHungUp;
      hung_up_ = true;
      break;
  }
  return line;
}

}  // namespace commitform
