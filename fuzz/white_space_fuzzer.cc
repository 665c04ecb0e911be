// The white-space trimming of answers and of git's output.
//
// Properties, for any bytes x:
//  - TrimSpace(x) is a substring of x;
//  - what it removed at each end decodes, with this file's own UTF-8 decoder,
//    to white-space characters only;
//  - it removed all of them: what is left neither starts nor ends with one;
//  - trimming again changes nothing;
//  - TrimSpaceInPlace leaves the same text as TrimSpace returns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/white_space.h"
#include "fuzz_support.h"

namespace {

using commitform_fuzz::DecodeUtf8;
using commitform_fuzz::EncodeUtf8;
using commitform_fuzz::IsWhiteSpace;
using commitform_fuzz::kWhiteSpace;
using commitform_fuzz::Utf8Char;

bool AllWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    Utf8Char c = DecodeUtf8(text);
    if (!c.valid || !IsWhiteSpace(c.code_point)) return false;
    text.remove_prefix(c.width);
  }
  return true;
}

// UTF-8 is self-synchronising: a white-space character's form at the end of
// the text can only be read as that character.
bool EndsWithWhiteSpace(std::string_view text) {
  for (char32_t space : kWhiteSpace) {
    if (text.ends_with(EncodeUtf8(space))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view trimmed = commitform::TrimSpace(input);

  const char* begin = input.data();
  const char* end = input.data() + input.size();
  FUZZ_CHECK(trimmed.data() >= begin && trimmed.data() <= end);
  FUZZ_CHECK(trimmed.size() <= static_cast<size_t>(end - trimmed.data()));
  size_t removed_front = static_cast<size_t>(trimmed.data() - begin);
  size_t kept_end = removed_front + trimmed.size();

  FUZZ_CHECK(AllWhiteSpace(input.substr(0, removed_front)));
  FUZZ_CHECK(AllWhiteSpace(input.substr(kept_end)));
  if (!trimmed.empty()) {
    Utf8Char first = DecodeUtf8(trimmed);
    FUZZ_CHECK(!(first.valid && IsWhiteSpace(first.code_point)));
    FUZZ_CHECK(!EndsWithWhiteSpace(trimmed));
  }

  std::string_view again = commitform::TrimSpace(trimmed);
  FUZZ_CHECK(again.data() == trimmed.data() && again.size() == trimmed.size());

  std::string in_place(input);
  commitform::TrimSpaceInPlace(in_place);
  FUZZ_CHECK(in_place == trimmed);
  return 0;
}
