#include "questionnaire/editor_line_source.h"

#include <utility>

namespace commitform {

LineSource::Line EditorLineSource::ReadLine(std::string_view prompt) {
  LineEditor::Answer answer = editor_.ReadLine(prompt);
  Line line;
  line.text = std::move(answer.text);
  switch (answer.end) {
    case LineEditor::End::kEnter:
      line.text.push_back('\n');
      line.end = End::kLineFeed;
      break;
    case LineEditor::End::kEndOfInput:
      line.end = End::kEndOfInput;
      break;
    case LineEditor::End::kError:
      line.end = End::kError;
      line.error = answer.error;
      break;
  }
  return line;
}

}  // namespace commitform
