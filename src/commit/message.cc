#include "commit/message.h"

#include <string_view>

#include "form/message_fields.h"

namespace commitform {
namespace {

// Whether the layout holds `field`'s answer: the parts of the first line
// always, a paragraph only when it has an answer.
bool LaidOut(const Commit& commit, Field field) {
  return IsRequired(field) || !commit[field].empty();
}

}  // namespace

std::string GenerateCommit(const Commit& commit) {
  // Sized up front: answers can be large, and the message must not cost more
  // than one copy of them.
  size_t size = 0;
  for (const FieldLayout& field : kFieldLayouts) {
    if (LaidOut(commit, field.field)) {
      size +=
          field.before.size() + commit[field.field].size() + field.after.size();
    }
  }
  std::string message;
  message.reserve(size);
  for (const FieldLayout& field : kFieldLayouts) {
    if (LaidOut(commit, field.field)) {
      message.append(field.before)
          .append(commit[field.field])
          .append(field.after);
    }
  }
  return message;
}

}  // namespace commitform
