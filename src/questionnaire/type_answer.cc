/*
 * Turns a typed answer into a menu entry, trying it first as a strict decimal number and then,
 * when it is no number or lies outside the table, as a name.
 */
#include "questionnaire/type_answer.h"

#include <limits>

namespace commitform {

std::optional<int64_t> ParseDecimalInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate as a negative number so that the minimum, whose magnitude has
  // no positive counterpart, parses too.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // Division truncates toward zero, which makes the bound exact: at -922337203685477580 a digit
    // 8 passes and lands on kMin, while 9 raises the bound to -922337203685477579 and is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == kMin) return std::nullopt;
  return -value;
}

const CommitType* FindCommitType(std::string_view answer) {
  if (std::optional<int64_t> number = ParseDecimalInteger(answer)) {
    if (*number >= 1 && *number <= static_cast<int64_t>(CommitTypes.size())) {
      return &CommitTypes[static_cast<size_t>(*number - 1)];
    }
  }
  return CommitTypeNamed(answer);
}

}  // namespace commitform
