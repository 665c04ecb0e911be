/*
 * Checks CharWidth() against a table of code points with known column counts. One test walks the
 * table and compares each width, so a new case needs only a new row. Many rows sit on either side
 * of an edge, where an off-by-one in a range or a comparison would show.
 */
#include "line_editor/char_width.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/hex.h"

namespace commitform {
namespace {

TEST(CharWidthTest, FollowsTheUnicodeTables) {
  struct Case {
    char32_t cp;
    int width;
    // Streamed into the failure message: the macro prints the two widths and the text of the
    // expression, but not which code point was asked for.
    std::string_view what;
  };
  // Neighbours take different paths through CharWidth(): 0x02FF returns 1 before any lookup, while
  // 0x0300 is the first value to reach the ranges and gives 0. Likewise 0xD7A3 is still 2 and
  // 0xD7A4, one further, is 1.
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
      {0x4E00, 2, "first CJK ideograph"},
      {0x4DFF, 1, "hexagram symbol, before the CJK ideographs"},
      {0xA48C, 2, "last Yi syllable, in the wide run from the ideographs"},
      {0xA48D, 1, "unassigned, after the Yi syllables"},
      {0xD7A3, 2, "last Hangul syllable"},
      {0xD7A4, 1, "after the Hangul syllables"},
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
    // EXPECT rather than ASSERT, so the loop goes on after a mismatch and one run reports every
    // wrong row.
    EXPECT_EQ(CharWidth(c.cp), c.width) << c.what;
  }
}

}  // namespace
}  // namespace commitform
