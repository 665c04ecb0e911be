#include "questionnaire/questions.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/white_space.h"
#include "form/commit_types.h"
#include "line_editor/char_width.h"
#include "questionnaire/editor_line_source.h"
#include "questionnaire/input_reader.h"
#include "questionnaire/type_answer.h"

namespace commitform {
namespace {

const Question& QuestionOf(Field field) {
  return kQuestions[static_cast<size_t>(field)];
}

std::vector<std::string> TypeNames() {
  std::vector<std::string> names;
  for (const CommitType& type : CommitTypes) names.emplace_back(type.Name);
  return names;
}

EditOptions Options(const Question& question, const AnswerStart& start) {
  EditOptions options;
  options.paragraph = !IsOneLine(question.field);
  options.initial = start.text;
  options.candidates = start.candidates;
  if (!options.candidates && question.menu) options.candidates = TypeNames;
  options.read_candidates = start.read_candidates;
  options.take_paste = start.take_paste;
  options.confirm_gate = start.confirm_gate;
  options.rows_above =
      start.rows_above +
      (question.menu ? static_cast<int>(CommitTypes.size()) : 0);
  options.row_note = start.row_note;
  options.editor_command = start.editor_command;
  return options;
}

void WriteMenu(Output& out) {
  for (size_t i = 0; i < CommitTypes.size(); ++i) {
    const CommitType& type = CommitTypes[i];
    std::string entry = "[";
    entry.append(std::to_string(i + 1)).append("] ").append(type.Name);
    entry.append(":\t").append(type.Description);
    entry.push_back('\n');
    out.Write(entry);
  }
}

// One answer as read: trimmed, and how its reading ended.
struct Reply {
  std::string text;
  LineSource::End end;
};

// Writes the prompt, reads and trims one answer, writes the line feed.
Reply Read(Console console, std::string_view prompt,
           const EditOptions& options) {
  console.out.Write(prompt);
  LineSource::Line line = console.in.ReadLine(prompt, options);
  TrimSpaceInPlace(line.text);
  // Where the answer's gate closed, its prompt was erased, and what follows
  // goes in its place.
  const bool withdrawn =
      line.end == LineSource::End::kHungUp && options.confirm_gate &&
      options.confirm_gate->Continue() == ConfirmGate::State::kClosed;
  if (!withdrawn) NewLine(console.out);
  return {std::move(line.text), line.end};
}

// Whether no later read can bring an answer.
bool InputIsOver(const LineSource& in, LineSource::End end) {
  return end == LineSource::End::kError ||
         (end == LineSource::End::kEndOfInput && !in.IsTerminal());
}

// The answer that `text` gives to `question`, if it is acceptable.
std::optional<std::string> Accepted(const Question& question,
                                    std::string& text) {
  if (question.menu) {
    const CommitType* type = FindCommitType(text);
    if (type == nullptr) return std::nullopt;
    return std::string(type->Name);
  }
  if (text.empty() && IsRequired(question.field)) return std::nullopt;
  return std::move(text);
}

// A paste at the type question that reads as a message of one of the types:
// the parts of its first line become the starts of theirs, its paragraphs
// those of theirs where it has them, and the type's answer becomes the
// type's name.
std::optional<std::string> TakePastedMessage(std::string_view paste,
                                             AnswerStarts& starts) {
  Commit pasted = starts.read_message(paste);
  if (pasted.Type.empty()) return std::nullopt;
  for (Field field : kFields) {
    if (LayoutOf(field).place == Place::kHeader || !pasted[field].empty()) {
      starts.answers[field] = std::move(pasted[field]);
    }
  }
  return starts.answers.Type;
}

// Whether the terminal can move the cursor, as the editor needs.
bool TerminalCanEdit() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string_view(term) != "dumb";
}

// A person at a terminal gets the editor. Anything else (pipes, files, output
// redirected, a terminal that cannot move the cursor) reads as it comes.
bool WantsEditor() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return false;
  return TerminalCanEdit();
}

LineSource& StandardLineSource() {
  if (!WantsEditor()) return StandardInput();
  // Made once, for the history and the keys typed ahead of later prompts.
  static EditorLineSource editor(STDIN_FILENO, STDOUT_FILENO);
  return editor;
}

}  // namespace

Console StandardConsole() { return {StandardLineSource(), StandardOutput()}; }

TerminalConsole::TerminalConsole(int fd) : out_(fd) {
  if (TerminalCanEdit()) {
    in_ = std::make_unique<EditorLineSource>(fd, fd);
  } else {
    in_ = std::make_unique<InputReader>(fd);
  }
}

void NewLine(Output& out) { out.Write("\n"); }

Answer Ask(Console console, const Question& question,
           const AnswerStart& start) {
  EditOptions options = Options(question, start);
  for (;;) {
    if (question.menu) WriteMenu(console.out);
    Reply reply = Read(console, question.prompt, options);
    options.initial.clear();
    if (reply.end == LineSource::End::kHungUp) return {Outcome::kHungUp, {}};
    if (std::optional<std::string> answer = Accepted(question, reply.text)) {
      return {Outcome::kAnswered, std::move(*answer)};
    }
    if (InputIsOver(console.in, reply.end)) return {Outcome::kInputEnded, {}};
  }
}

Answer InputType(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kType), start);
}

Answer InputScope(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kScope), start);
}

Answer InputSubject(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kSubject), start);
}

Answer InputBody(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kBody), start);
}

Answer InputBreakingChange(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kBreakingChange), start);
}

Answer InputCloses(Console console, const AnswerStart& start) {
  return Ask(console, QuestionOf(Field::kCloses), start);
}

Answers AskQuestions(Console console, AnswerStarts starts,
                     const std::function<void(const Commit&)>& answered) {
  Answers answers;
  for (const Question& question : kQuestions) {
    AnswerStart start{std::move(starts.answers[question.field]),
                      std::move(starts.candidates[question.field]),
                      std::move(starts.read_candidates[question.field]),
                      nullptr};
    if (question.field == kFields[0]) {
      start.confirm_gate = starts.confirm_gate;
      start.rows_above = starts.rows_above;
    }
    start.editor_command = starts.editor_command;
    if (question.menu && starts.read_message) {
      start.take_paste = [&starts](std::string_view paste) {
        return TakePastedMessage(paste, starts);
      };
    }
    if (IsOneLine(question.field) && !question.menu) {
      start.row_note = [&answers,
                        field = question.field](std::string_view text) {
        return HeaderWidthNote(answers.commit, field, text);
      };
    }
    Answer answer = Ask(console, question, start);
    if (answer.outcome != Outcome::kAnswered) {
      answers.outcome = answer.outcome;
      return answers;
    }
    answers.commit[question.field] = std::move(answer.text);
    if (answered) answered(answers.commit);
  }
  return answers;
}

RowNote HeaderWidthNote(const Commit& so_far, Field field,
                        std::string_view answer) {
  int width = 0;
  for (const FieldLayout& layout : kFieldLayouts) {
    if (layout.place != Place::kHeader) break;
    const std::string_view text = layout.field < field    ? so_far[layout.field]
                                  : layout.field == field ? TrimSpace(answer)
                                                          : std::string_view();
    // The line ends where the layout breaks it.
    const std::string_view after =
        layout.after.substr(0, layout.after.find('\n'));
    width += TextWidth(layout.before) + TextWidth(text) + TextWidth(after);
  }
  RowNote note{std::to_string(width), RowNote::Tone::kPlain};
  if (width > kHeaderWidthLimit) {
    note.tone = RowNote::Tone::kAlarm;
  } else if (width > kHeaderWidthGoal) {
    note.tone = RowNote::Tone::kWarning;
  }
  return note;
}

}  // namespace commitform
