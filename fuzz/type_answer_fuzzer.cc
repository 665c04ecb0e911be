// The rule for the commit-type answer.
//
// Properties, for any answer:
//  - ParseDecimalInteger agrees with a reference built from the grammar
//    (one optional sign, then ASCII digits only) and std::from_chars;
//  - FindCommitType picks entry n for a decimal integer n from 1 to 8,
//    otherwise the entry whose name is exactly the answer, otherwise nothing.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "form/commit_types.h"
#include "fuzz_support.h"
#include "questionnaire/type_answer.h"

namespace {

std::optional<int64_t> ReferenceDecimalInteger(std::string_view text) {
  size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() == sign) return std::nullopt;
  for (char c : text.substr(sign)) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a minus sign but no plus sign.
  if (text[0] == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return std::nullopt;
  FUZZ_CHECK(error == std::errc() && end == text.data() + text.size());
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view answer(reinterpret_cast<const char*>(data), size);

  std::optional<int64_t> expected = ReferenceDecimalInteger(answer);
  std::optional<int64_t> parsed = commitform::ParseDecimalInteger(answer);
  FUZZ_CHECK(parsed == expected);

  const commitform::CommitType* want = nullptr;
  if (expected && *expected >= 1 && *expected <= 8) {
    want = &commitform::CommitTypes[static_cast<size_t>(*expected - 1)];
  } else {
    for (const commitform::CommitType& type : commitform::CommitTypes) {
      if (type.Name == answer) {
        want = &type;
        break;
      }
    }
  }
  FUZZ_CHECK(commitform::FindCommitType(answer) == want);
  return 0;
}
