#ifndef COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
#define COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "form/commit.h"
#include "form/message_fields.h"
#include "line_editor/candidate_read.h"
#include "line_editor/confirm_gate.h"
#include "line_editor/row_note.h"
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

// A terminal the caller opened for reading and writing (`fd`, kept open
// while this lives), asked as StandardConsole asks at a terminal: through
// the line editor, or line by line where TERM is "dumb".
class TerminalConsole {
 public:
  explicit TerminalConsole(int fd);
  Console console() { return {*in_, out_}; }

 private:
  std::unique_ptr<LineSource> in_;
  FdOutput out_;
};

// One question: the answer it asks for and what it shows. Whether the answer
// is required and whether it is one line follows from where it goes in the
// message (kFieldLayouts): the parts of the first line are required and one
// line, the paragraphs optional and free to hold line breaks.
struct Question {
  Field field;
  std::string_view prompt;
  // The commit type menu is shown before the prompt each time it asks; the
  // answer picks an entry by its number or its name, and Tab completes the
  // names.
  bool menu = false;
};

// The six questions, in the order they are asked.
inline constexpr std::array<Question, kFieldCount> kQuestions = {{
    {Field::kType, "选择或输入一个提交类型(必填): ", true},
    {Field::kScope, "说明本次提交的影响范围(必填): "},
    {Field::kSubject, "对本次提交进行简短描述(必填): "},
    {Field::kBody, "对本次提交进行完整描述(选填): "},
    {Field::kBreakingChange,
     "如果当前代码版本与上一版本不兼容, "
     "对变动、变动的理由及迁移的方法进行描述(选填): "},
    {Field::kCloses, "如果本次提交针对某个issue, 列出关闭的issues(选填): "},
}};

static_assert(
    [] {
      for (size_t i = 0; i < kFieldCount; ++i) {
        if (kQuestions[i].field != kFields[i]) return false;
      }
      return true;
    }(),
    "the questions are asked in the order of Field");

// How a question ended.
enum class Outcome {
  kAnswered,
  // The input ended for good before a required answer came: an end of input
  // that is not at a terminal, or a read error. At a terminal the
  // end-of-input key only makes a required question ask again.
  kInputEnded,
  // The terminal where answers are edited hung up or failed: what it showed
  // was never confirmed, and nothing more can be answered.
  kHungUp,
};

// What a question gives. Only an answered question has an answer, and a run
// records only what was answered: the outcome must be looked at.
struct [[nodiscard]] Answer {
  Outcome outcome = Outcome::kAnswered;
  // Trimmed; for the type, the name of the entry picked; "" for an optional
  // answer left empty (absent).
  std::string text;
};

// Where a question's answer starts where answers are edited (at a terminal,
// LineSource::EditsAnswers()); lines read as they come use none of it.
struct AnswerStart {
  // The text the answer starts from, the cursor at its end: Enter keeps it.
  std::string text;
  // What Tab completes the answer to, none when empty. Called at most once
  // each time the question is asked, at the first Tab that needs it.
  std::function<std::vector<std::string>()> candidates;
  // The same, for candidates read while the answer is edited on
  // (EditOptions::read_candidates).
  std::function<std::unique_ptr<CandidateRead>()> read_candidates = nullptr;
  // Shown each paste; a text it returns becomes the answer, waiting for
  // Enter (EditOptions::take_paste).
  std::function<std::optional<std::string>(std::string_view)> take_paste =
      nullptr;
  // What the answer's confirmation waits for, and the rows written above
  // the question (and its menu) that go with it when the gate closes
  // (EditOptions::confirm_gate).
  ConfirmGate* confirm_gate = nullptr;
  int rows_above = 0;
  // The note shown beside the answer as it stands (EditOptions::row_note).
  std::function<RowNote(std::string_view)> row_note = nullptr;
  // The editor that Ctrl-X Ctrl-E opens the answer in
  // (EditOptions::editor_command).
  std::function<std::optional<std::string>()> editor_command = nullptr;
};

// Asks one question: writes its prompt (after the menu, for the type), reads
// one answer, trims it and writes a line feed. A required question asks again
// until it gets an acceptable answer, an optional one asks once. The first
// answer starts from `start.text`, any later one from nothing: an answer
// refused is not offered again.
Answer Ask(Console console, const Question& question,
           const AnswerStart& start = {});

// Each question on its own.
Answer InputType(Console console, const AnswerStart& start = {});
Answer InputScope(Console console, const AnswerStart& start = {});
Answer InputSubject(Console console, const AnswerStart& start = {});
Answer InputBody(Console console, const AnswerStart& start = {});
Answer InputBreakingChange(Console console, const AnswerStart& start = {});
Answer InputCloses(Console console, const AnswerStart& start = {});

// Where the answers of a run start, where answers are edited: for each
// question what its AnswerStart takes, and how a pasted message is read.
struct AnswerStarts {
  Commit answers;  // "" where an answer starts empty
  PerField<std::function<std::vector<std::string>()>> candidates;
  PerField<std::function<std::unique_ptr<CandidateRead>()>> read_candidates;
  // Reads a commit message back into its answers. With it, a paste at the
  // type question that reads as a message of one of the types (its first
  // line "fix(登录): 修复超时" or "fix: 修复超时") fills the starts: the
  // type, scope and short description from its first line, and the
  // paragraphs from the rest where it has them. The type's answer then
  // shows the type's name; nothing is confirmed, each question waits for
  // Enter. Any other paste is let in as usual.
  std::function<Commit(std::string_view message)> read_message;
  // The first question's gate and the rows written above it, as
  // AnswerStart has them. A closed gate ends the run's questions as a
  // hang-up does.
  ConfirmGate* confirm_gate = nullptr;
  int rows_above = 0;
  // The editor that Ctrl-X Ctrl-E opens any answer in.
  std::function<std::optional<std::string>()> editor_command;
};

// What a run's questions give.
struct [[nodiscard]] Answers {
  // kAnswered when every question was; otherwise the outcome of the first
  // that was not, where the run stopped.
  Outcome outcome = Outcome::kAnswered;
  Commit commit;  // each answer as Answer::text gives it
};

// Asks the six questions in order and stops at the first that is not
// answered. `answered`, when given, is called after each answer with the
// answers so far ("" for those not asked yet). While the parts of the first
// line after the type are edited, the first line's width as it would be
// recorded with the answers so far shows beside them (HeaderWidthNote).
Answers AskQuestions(
    Console console, AnswerStarts starts = {},
    const std::function<void(const Commit&)>& answered = nullptr);

// git's convention for a commit's first line: short, at most 50 columns, and
// never past the 72 that wrapped text takes.
inline constexpr int kHeaderWidthGoal = 50;
inline constexpr int kHeaderWidthLimit = 72;

// The note for the answer to `field`, a part of the first line: the width in
// columns of the first line laid out from `so_far` (the answers before
// `field`; none after it) and the answer as it stands, trimmed as it will be;
// dimmed, past the goal in a warning colour, past the limit in an alarming
// one.
RowNote HeaderWidthNote(const Commit& so_far, Field field,
                        std::string_view answer);

// Writes one line feed.
void NewLine(Output& out);

// The line written when a run stops before its answers are complete.
inline constexpr std::string_view kInputEndedText = "输入已结束, 提交已取消";

// Shown above the menu when the answers start from the record of a commit
// git did not record.
inline constexpr std::string_view kRefusedBackText =
    "上次未完成的提交已恢复, 各回答从其内容开始";
// Shown after git's report when git did not record the commit and the
// record holds its answers for the next run.
inline constexpr std::string_view kRefusedKeptText =
    "提交未被记录, 下次运行将从这些回答开始";
// Shown above the menu when the record is too large to be read (1 MiB).
inline constexpr std::string_view kRecordTooLargeText =
    "上次未完成的提交记录超过 1 MiB, 已忽略";

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_QUESTIONS_H_
