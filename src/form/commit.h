#ifndef COMMITFORM_FORM_COMMIT_H_
#define COMMITFORM_FORM_COMMIT_H_

#include <optional>
#include <string>
#include <string_view>

#include "form/commit_types.h"
#include "form/message_fields.h"

namespace commitform {

// The six answers of one run. An answer that was left empty is absent, never
// an empty string.
struct Commit {
  const CommitType* Type = nullptr;  // an entry of CommitTypes
  std::string Scope;                 // not empty
  std::string Subject;               // not empty
  std::optional<std::string> Body;
  std::optional<std::string> BreakingChange;
  std::optional<std::string> Closes;
};

// The record's answers by field: the type's name, and absent where the
// record has none. They point into `commit`.
PerField<std::optional<std::string_view>> AnswersOf(const Commit& commit);

// The record of six answers as the questions give them: the type by its name
// (which must be one of CommitTypes), "" for an optional answer left empty.
// The texts are moved, not copied.
Commit CommitFromAnswers(AnswerTexts answers);

}  // namespace commitform

#endif  // COMMITFORM_FORM_COMMIT_H_
