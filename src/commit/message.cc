#include "commit/message.h"

#include <string_view>

namespace commitform {
namespace {
constexpr std::string_view kParagraphEnd = "\n\n";
constexpr std::string_view kBreakingChangePrefix = "BREAKING CHANGE: ";
constexpr std::string_view kClosesPrefix = "Closes fix ";
}  // namespace

std::string GenerateCommit(const Commit& commit) {
  // Sized up front: answers can be large, and the message must not cost more
  // than one copy of them.
  size_t size = commit.Type->Name.size() + 1 + commit.Scope.size() + 3 +
                commit.Subject.size() + kParagraphEnd.size();
  if (commit.Body) size += commit.Body->size() + kParagraphEnd.size();
  if (commit.BreakingChange) {
    size += kBreakingChangePrefix.size() + commit.BreakingChange->size() +
            kParagraphEnd.size();
  }
  if (commit.Closes) size += kClosesPrefix.size() + commit.Closes->size();

  std::string message;
  message.reserve(size);
  message.append(commit.Type->Name).append("(").append(commit.Scope);
  message.append("): ").append(commit.Subject).append(kParagraphEnd);
  if (commit.Body) message.append(*commit.Body).append(kParagraphEnd);
  if (commit.BreakingChange) {
    message.append(kBreakingChangePrefix)
        .append(*commit.BreakingChange)
        .append(kParagraphEnd);
  }
  if (commit.Closes) message.append(kClosesPrefix).append(*commit.Closes);
  return message;
}

}  // namespace commitform
