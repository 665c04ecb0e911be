#include "form/commit.h"

#include <utility>

namespace commitform {
namespace {

std::optional<std::string> Optional(std::string& text) {
  if (text.empty()) return std::nullopt;
  return std::move(text);
}

}  // namespace

PerField<std::optional<std::string_view>> AnswersOf(const Commit& commit) {
  PerField<std::optional<std::string_view>> answers;
  answers[Field::kType] = commit.Type->Name;
  answers[Field::kScope] = commit.Scope;
  answers[Field::kSubject] = commit.Subject;
  answers[Field::kBody] = commit.Body;
  answers[Field::kBreakingChange] = commit.BreakingChange;
  answers[Field::kCloses] = commit.Closes;
  return answers;
}

Commit CommitFromAnswers(AnswerTexts answers) {
  Commit commit;
  commit.Type = CommitTypeNamed(answers[Field::kType]);
  commit.Scope = std::move(answers[Field::kScope]);
  commit.Subject = std::move(answers[Field::kSubject]);
  commit.Body = Optional(answers[Field::kBody]);
  commit.BreakingChange = Optional(answers[Field::kBreakingChange]);
  commit.Closes = Optional(answers[Field::kCloses]);
  return commit;
}

}  // namespace commitform
