#include "commit/message.h"

#include <optional>
#include <string_view>

#include "form/message_fields.h"

namespace commitform {

std::string GenerateCommit(const Commit& commit) {
  const PerField<std::optional<std::string_view>> answers = AnswersOf(commit);
  // Sized up front: answers can be large, and the message must not cost more
  // than one copy of them.
  size_t size = 0;
  for (const FieldLayout& field : kFieldLayouts) {
    if (const std::optional<std::string_view>& answer = answers[field.field]) {
      size += field.before.size() + answer->size() + field.after.size();
    }
  }
  std::string message;
  message.reserve(size);
  for (const FieldLayout& field : kFieldLayouts) {
    if (const std::optional<std::string_view>& answer = answers[field.field]) {
      message.append(field.before).append(*answer).append(field.after);
    }
  }
  return message;
}

}  // namespace commitform
