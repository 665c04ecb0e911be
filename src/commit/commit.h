#ifndef COMMITFORM_COMMIT_COMMIT_H_
#define COMMITFORM_COMMIT_COMMIT_H_

#include <optional>
#include <string>

#include "base/commit_types.h"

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

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_COMMIT_H_
