/*
 * Checks two functions against fixed tables: the columns CharWidth gives to a code point, and the
 * kind, length and code point DecodeUtf8 reads from the start of some bytes. Each test walks its
 * own table and shares no state with the other, so a new case is just a new row. The rows sit
 * mostly at the edges of ranges, where an off-by-one in a table or a comparison would show.
 */
#include "questionnaire/char_width.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/hex.h"

namespace commitform {
namespace {

// Neighbours pin both ends of a range: U+02FF is 1 and U+0300 is 0, U+036F is 0 and U+0370 is 1.
// Other rows fix which property wins when two apply: U+3099 is wide but a nonspacing mark, so 0,
// while U+302E is a spacing mark (Mc) and keeps its 2.
TEST(CharWidthTest, FollowsTheUnicodeTables) {
  struct Case {
    char32_t cp;
    int width;
    std::string_view what;
  };
  constexpr Case kCases[] = {
      {U'a', 1, "ASCII letter"},
      {U' ', 1, "space"},
      {U'~', 1, "last printable ASCII"},
      {0x00E9, 1, "precomposed e acute"},
      {0x00AD, 1, "soft hyphen: a format character shown as a hyphen"},
      {0x02FF, 1, "last before the combining marks"},
      {0x0300, 0, "first combining mark"},
      {0x036F, 0, "last of the first block of combining marks"},
      {0x0370, 1, "Greek, after them"},
      {0x20DD, 0, "enclosing circle (Me)"},
      {0x200B, 0, "zero-width space (Cf)"},
      {0x200D, 0, "zero-width joiner"},
      {0xFE0F, 0, "variation selector"},
      {0xFEFF, 0, "byte order mark"},
      {0xE0001, 0, "language tag"},
      {0x1100, 2, "first Hangul initial consonant"},
      {0x115F, 2, "Hangul initial filler"},
      {0x1160, 0, "Hangul medial vowel, joins the syllable"},
      {0x11FF, 0, "last Hangul final consonant"},
      {0x1200, 1, "Ethiopic, after them"},
      {0xAC00, 2, "Hangul syllable"},
      {0x4E2D, 2, "CJK ideograph"},
      {0x9FFF, 2, "last of the CJK block"},
      {0x3000, 2, "ideographic space (F)"},
      {0x3001, 2, "ideographic comma"},
      {0x3099, 0, "combining kana voiced mark: wide, but a mark"},
      {0x302E, 2, "Hangul tone mark (Mc, W)"},
      {0xFF01, 2, "full-width exclamation mark"},
      {0xFF0C, 2, "full-width comma"},
      {0xFF61, 1, "half-width ideographic full stop"},
      {0xFFE0, 2, "full-width cent sign"},
      {0x1F600, 2, "emoji"},
      {0x1F3FB, 2, "emoji skin tone modifier"},
      {0x2603, 1, "snowman, not wide"},
      {0x20000, 2, "CJK extension B"},
      {0x3134A, 2, "CJK extension G, last"},
      {0x10FFFF, 1, "last code point"},
  };
  for (const Case& c : kCases) {
    // EXPECT lets the remaining rows run after a mismatch; `what` tells which row failed, as the
    // two widths alone would not.
    EXPECT_EQ(CharWidth(c.cp), c.width) << c.what;
  }
}

TEST(DecodeUtf8Test, ReadsShortestFormsAndRejectsTheRest) {
  using Kind = Utf8Char::Kind;
  struct Case {
    // A literal converts up to its first NUL, so the row for U+0000 passes its length itself;
    // otherwise it would be empty, which DecodeUtf8 does not accept.
    std::string_view bytes;
    Kind kind;
    char32_t code_point;  // kValid only
    size_t length;
  };
  // Overlong example: E0 9F BF carries the bits of 0x7FF, which DF BF already holds in two bytes,
  // so three-byte forms start at E0 A0 80 (0x800).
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
    // Checked for every kind, since it says how many bytes the result covers: 3 of the 6 in "修复",
    // but 1 for F0 9F 98 C3, whose C3 may begin a character.
    EXPECT_EQ(got.length, c.length) << Hex(c.bytes);
    // Only kValid defines a code point, so the 0 in the other rows is not compared.
    if (c.kind == Kind::kValid) {
      EXPECT_EQ(got.code_point, c.code_point) << Hex(c.bytes);
    }
  }
}

}  // namespace
}  // namespace commitform
