#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/hex.h"

namespace commitform {
namespace {

TEST(DecodeUtf8Test, ReadsShortestFormsAndRejectsTheRest) {
  using Kind = Utf8Char::Kind;
  struct Case {
    std::string_view bytes;
    Kind kind;
    char32_t code_point;  // kValid only
    size_t length;
  };
  const Case kCases[] = {
      {"A", Kind::kValid, U'A', 1},
      {std::string_view("\0", 1), Kind::kValid, 0, 1},
      {"\x7F", Kind::kValid, 0x7F, 1},
      {"\xC2\x80", Kind::kValid, 0x80, 2},
      {"\xDF\xBF", Kind::kValid, 0x7FF, 2},
      {"\xE0\xA0\x80", Kind::kValid, 0x800, 3},
      {"修复", Kind::kValid, 0x4FEE, 3},
      {"\xED\x9F\xBF", Kind::kValid, 0xD7FF, 3},
      {"\xEF\xBF\xBD", Kind::kValid, 0xFFFD, 3},
      {"\xF0\x90\x80\x80", Kind::kValid, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", Kind::kValid, 0x10FFFF, 4},
      // Not a character: one invalid byte, whatever follows.
      {"\x80", Kind::kInvalid, 0, 1},
      {"\xBF\x80", Kind::kInvalid, 0, 1},
      {"\xC0\x80", Kind::kInvalid, 0, 1},          // overlong
      {"\xC1\xBF", Kind::kInvalid, 0, 1},          // overlong
      {"\xE0\x9F\xBF", Kind::kInvalid, 0, 1},      // overlong
      {"\xF0\x8F\xBF\xBF", Kind::kInvalid, 0, 1},  // overlong
      {"\xED\xA0\x80", Kind::kInvalid, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", Kind::kInvalid, 0, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", Kind::kInvalid, 0, 1},
      {"\xFF", Kind::kInvalid, 0, 1},
      {"\xE4\x41", Kind::kInvalid, 0, 1},
      {"\xE4\xBF\x41", Kind::kInvalid, 0, 1},
      {"\xF0\x9F\x98\xC3", Kind::kInvalid, 0, 1},
      // The beginning of a character that the bytes end too early for.
      {"\xC3", Kind::kTruncated, 0, 1},
      {"\xE4", Kind::kTruncated, 0, 1},
      {"\xE4\xBF", Kind::kTruncated, 0, 2},
      {"\xF0\x9F\x98", Kind::kTruncated, 0, 3},
      // Also where the lead narrows what the second byte may be.
      {"\xE0", Kind::kTruncated, 0, 1},
      {"\xED", Kind::kTruncated, 0, 1},
  };
  for (const Case& c : kCases) {
    Utf8Char got = DecodeUtf8(c.bytes);
    EXPECT_EQ(got.kind, c.kind) << Hex(c.bytes);
    EXPECT_EQ(got.length, c.length) << Hex(c.bytes);
    if (c.kind == Kind::kValid) {
      EXPECT_EQ(got.code_point, c.code_point) << Hex(c.bytes);
    }
  }
}

}  // namespace
}  // namespace commitform
