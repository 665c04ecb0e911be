#ifndef COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_
#define COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_

#include <string>
#include <string_view>

#include "line_editor/edit_model.h"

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
    // The terminal where answers are edited hung up or failed. What was on
    // the screen was never confirmed: the text is empty, and so is every
    // later read. Lines read as they come (a pipe, the terminal's own line
    // mode) hold only what was completed, and end in kError instead.
    kHungUp,
  };
  struct Line {
    std::string text;  // everything read, line feed included
    End end = End::kLineFeed;
  };

  virtual ~LineSource() = default;

  // Reads one answer. `prompt` has just been written, from the start of a
  // row; an editor needs it to lay the answer out after it, and edits the
  // answer as `options` say (a paragraph may hold line breaks). Lines read
  // as they come need neither.
  virtual Line ReadLine(std::string_view prompt,
                        const EditOptions& options) = 0;

  // Whether the input is a terminal, where an end of input is not final.
  virtual bool IsTerminal() const = 0;

  // Whether answers are edited (at a terminal, through the line editor),
  // where they can start from a text and Tab completes them: only then is
  // it worth finding those.
  virtual bool EditsAnswers() const { return false; }

  // Where answers are edited: takes the terminal now and keeps it from
  // answer to answer until GiveBackTerminal (or a hang-up), so that keys
  // typed before a prompt are neither echoed nor edited by the terminal and
  // are that answer's input. Elsewhere nothing changes.
  virtual void HoldTerminal() {}
  // Gives the terminal back once no answer is to follow.
  virtual void GiveBackTerminal() {}
};

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_LINE_SOURCE_H_
