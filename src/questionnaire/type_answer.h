#ifndef COMMITFORM_QUESTIONNAIRE_TYPE_ANSWER_H_
#define COMMITFORM_QUESTIONNAIRE_TYPE_ANSWER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "form/commit_types.h"

namespace commitform {

// A decimal integer: one optional sign, then one or more ASCII digits and
// nothing else, leading zeros allowed, within the signed 64-bit range.
std::optional<int64_t> ParseDecimalInteger(std::string_view text);

// The menu entry that a trimmed answer picks: its number (1 to 8) or, failing
// that, its exact name. nullptr when the answer picks nothing.
const CommitType* FindCommitType(std::string_view answer);

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_TYPE_ANSWER_H_
