#ifndef COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
#define COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_

#include <optional>
#include <string>

#include "base/output.h"
#include "questionnaire/commit_types.h"
#include "questionnaire/line_source.h"

namespace commitform {

// Where the questions are asked: answers come from `in`, menu and prompts go
// to `out`.
struct Console {
  LineSource& in;
  Output& out;
};

// Standard input and standard output. When both are a terminal (and TERM is
// not "dumb") answers are read through the line editor, made on first use;
// otherwise line by line as they come.
Console StandardConsole();

// The six questions, asked one after the other. Each writes its prompt, reads
// one answer, trims it and writes a line feed.
//
// The required ones (type, scope, short description) ask again until they get
// an acceptable answer. They give up, returning nullptr or nullopt, only when
// the input has ended for good: an end of input that is not at a terminal, or
// a read error. At a terminal the end-of-input key only makes them ask again.
const CommitType* InputType(Console console);
std::optional<std::string> InputScope(Console console);
std::optional<std::string> InputSubject(Console console);

// The optional ones ask once; an empty answer, or none, is absent.
//
// Where the terminal hung up while a question was asked
// (console.in.HungUp()), every question gives up at once with nothing, and
// the run must end without recording anything.
std::optional<std::string> InputBody(Console console);
std::optional<std::string> InputBreakingChange(Console console);
std::optional<std::string> InputCloses(Console console);

// Writes one line feed.
void NewLine(Output& out);

// The line written when a required question can no longer be answered.
inline constexpr std::string_view kInputEndedText = "输入已结束, 提交已取消";

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
