#include "questionnaire/questions.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "questionnaire/editor_line_source.h"
#include "questionnaire/input_reader.h"
#include "questionnaire/type_answer.h"
#include "questionnaire/white_space.h"

namespace commitform {
namespace {

constexpr std::string_view kTypePrompt = "选择或输入一个提交类型(必填): ";
constexpr std::string_view kScopePrompt = "说明本次提交的影响范围(必填): ";
constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
constexpr std::string_view kBodyPrompt = "对本次提交进行完整描述(选填): ";
constexpr std::string_view kBreakingChangePrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";
constexpr std::string_view kClosesPrompt =
    "如果本次提交针对某个issue, 列出关闭的issues(选填): ";

struct Answer {
  std::string text;    // trimmed
  bool final = false;  // the input has ended for good
};

// How an answer is edited at a terminal. The type, scope and short
// description make the message's first line; the others are paragraphs of
// it, which may hold line breaks.
enum class Shape { kOneLine, kParagraph };

EditOptions Options(Shape shape, const AnswerStart& start) {
  EditOptions options;
  options.paragraph = shape == Shape::kParagraph;
  options.initial = start.text;
  options.candidates = start.candidates;
  options.read_candidates = start.read_candidates;
  return options;
}

std::vector<std::string> TypeNames() {
  std::vector<std::string> names;
  for (const CommitType& type : CommitTypes) names.emplace_back(type.Name);
  return names;
}

// Writes the prompt, reads and trims one answer, writes the line feed.
Answer Ask(Console console, std::string_view prompt,
           const EditOptions& options) {
  console.out.Write(prompt);
  LineSource::Line line = console.in.ReadLine(prompt, options);
  Answer answer;
  answer.final =
      line.end == LineSource::End::kError || console.in.HungUp() ||
      (line.end == LineSource::End::kEndOfInput && !console.in.IsTerminal());
  answer.text = std::move(line.text);
  TrimSpaceInPlace(answer.text);
  NewLine(console.out);
  return answer;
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

std::optional<std::string> AskRequired(Console console, std::string_view prompt,
                                       const AnswerStart& start) {
  const EditOptions options = Options(Shape::kOneLine, start);
  for (;;) {
    Answer answer = Ask(console, prompt, options);
    if (!answer.text.empty()) return std::move(answer.text);
    if (answer.final) return std::nullopt;
  }
}

// The optional answers are paragraphs.
std::optional<std::string> AskOptional(Console console, std::string_view prompt,
                                       const AnswerStart& start) {
  Answer answer = Ask(console, prompt, Options(Shape::kParagraph, start));
  if (answer.text.empty()) return std::nullopt;
  return std::move(answer.text);
}

// A person at a terminal gets the editor. Anything else (pipes, files, output
// redirected, a terminal that cannot move the cursor) reads as it comes.
bool WantsEditor() {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string_view(term) != "dumb";
}

LineSource& StandardLineSource() {
  if (!WantsEditor()) return StandardInput();
  // Made once, for the history and the keys typed ahead of later prompts.
  static EditorLineSource editor(STDIN_FILENO, STDOUT_FILENO);
  return editor;
}

}  // namespace

Console StandardConsole() { return {StandardLineSource(), StandardOutput()}; }

void NewLine(Output& out) { out.Write("\n"); }

const CommitType* InputType(Console console, const AnswerStart& start) {
  EditOptions options = Options(Shape::kOneLine, start);
  if (!options.candidates) options.candidates = TypeNames;
  for (;;) {
    WriteMenu(console.out);
    Answer answer = Ask(console, kTypePrompt, options);
    if (const CommitType* type = FindCommitType(answer.text)) return type;
    if (answer.final) return nullptr;
  }
}

std::optional<std::string> InputScope(Console console,
                                      const AnswerStart& start) {
  return AskRequired(console, kScopePrompt, start);
}

std::optional<std::string> InputSubject(Console console,
                                        const AnswerStart& start) {
  return AskRequired(console, kSubjectPrompt, start);
}

std::optional<std::string> InputBody(Console console,
                                     const AnswerStart& start) {
  return AskOptional(console, kBodyPrompt, start);
}

std::optional<std::string> InputBreakingChange(Console console,
                                               const AnswerStart& start) {
  return AskOptional(console, kBreakingChangePrompt, start);
}

std::optional<std::string> InputCloses(Console console,
                                       const AnswerStart& start) {
  return AskOptional(console, kClosesPrompt, start);
}

}  // namespace commitform
