#ifndef COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
#define COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Where a question's answer starts where answers are edited (at a terminal,
// LineSource::EditsAnswers()); lines read as they come use neither part.
struct AnswerStart {
  // The text the answer starts from, the cursor at its end: Enter keeps it.
  std::string text;
  // What Tab completes the answer to, none when empty. Called at most once
  // each time the question is asked, at the first Tab that needs it.
  std::function<std::vector<std::string>()> candidates;
  // The same, for candidates read while the answer is edited on
  // (EditOptions::read_candidates).
  std::function<std::unique_ptr<CandidateRead>()> read_candidates = nullptr;
};

// The six questions, asked one after the other. Each writes its prompt, reads
// one answer, starting from `start` (each time it asks), trims it and writes
// a line feed. At the type question Tab completes the eight names.
//
// The required ones (type, scope, short description) ask again until they get
// an acceptable answer. They give up, returning nullptr or nullopt, only when
// the input has ended for good: an end of input that is not at a terminal, or
// a read error. At a terminal the end-of-input key only makes them ask again.
const CommitType* InputType(Console console, const AnswerStart& start = {});
std::optional<std::string> InputScope(Console console,
                                      const AnswerStart& start = {});
std::optional<std::string> InputSubject(Console console,
                                        const AnswerStart& start = {});

// The optional ones ask once; an empty answer, or none, is absent.
//
// Where the terminal hung up while a question was asked
// (console.in.HungUp()), every question gives up at once with nothing, and
// the run must end without recording anything.
std::optional<std::string> InputBody(Console console,
                                     const AnswerStart& start = {});
std::optional<std::string> InputBreakingChange(Console console,
                                               const AnswerStart& start = {});
std::optional<std::string> InputCloses(Console console,
                                       const AnswerStart& start = {});

// Writes one line feed.
void NewLine(Output& out);

// The line written when a required question can no longer be answered.
inline constexpr std::string_view kInputEndedText = "输入已结束, 提交已取消";

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
