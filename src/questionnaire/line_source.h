#ifndef COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_
#define COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_

#include <string>
#include <string_view>

namespace commitform {

// Where the questions get their answers: standard input read line by line
// (InputReader), or the line editor at a terminal (EditorLineSource).
class LineSource {
 public:
  // How a line ended.
  enum class End {
    kLineFeed,    // with a line feed (which is part of the text)
    kEndOfInput,  // the input ended; the next read asks the input again
    kError,       // a read failed (other than by an interruption)
  };
  struct Line {
    std::string text;  // everything read, line feed included
    End end = End::kLineFeed;
    int error = 0;  // errno for End::kError
  };

  virtual ~LineSource() = default;

  // Reads one answer. `prompt` has just been written, from the start of a
  // row; an editor needs it to lay the answer out after it.
  virtual Line ReadLine(std::string_view prompt) = 0;

  // Whether the input is a terminal, where an end of input is not final.
  virtual bool IsTerminal() const = 0;
};

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_
