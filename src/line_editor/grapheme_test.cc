/*
 * Checks the grapheme clustering against a table of break cases and a few single code points. Each
 * table line is parsed into UTF-8 text and the byte offsets where clusters must part. The text is
 * then walked from its start and from its end, and both walks must give exactly those offsets. A
 * second test asks for the class of single code points directly, so a wrong class shows apart from
 * a wrong rule.
 */
#include "line_editor/grapheme.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace commitform {
namespace {

constexpr const char* kBreakCases[] = {
#include "line_editor/grapheme_test_table.inc"
};

// The length follows from the size of `cp`: 0x0301 is below 0x800 and becomes the two bytes CC 81.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A case of the table as text, with the byte offsets of its boundaries.
struct BreakCase {
  std::string text;
  std::vector<size_t> boundaries;
};

// A "/" records the bytes written so far as a boundary, an "x" adds nothing, and any other field
// is a code point in hex. "/ 0061 x 0301 / 0062 /" gives four bytes and the boundaries 0, 3 and 4.
BreakCase Parse(const char* line) {
  BreakCase parsed;
  std::istringstream in(line);
  std::string field;
  while (in >> field) {
    if (field == "/") {
      parsed.boundaries.push_back(parsed.text.size());
    } else if (field != "x") {
      AppendUtf8(parsed.text,
                 static_cast<char32_t>(std::stoul(field, nullptr, 16)));
    }
  }
  return parsed;
}

// Every case of the Unicode test file, found from both ends and at each
// place: the boundaries, and no other place.
TEST(GraphemeTest, BoundariesOfTheUnicodeTestFile) {
  // An empty or cut-off table would otherwise let the loop pass with little or nothing checked.
  ASSERT_GT(std::size(kBreakCases), 600u);
  for (const char* line : kBreakCases) {
    SCOPED_TRACE(line);
    const BreakCase c = Parse(line);
    std::vector<size_t> forward = {0};
    // The condition also keeps the offset below the size, as NextGraphemeBoundary requires.
    while (forward.back() < c.text.size()) {
      forward.push_back(NextGraphemeBoundary(c.text, forward.back()));
    }
    EXPECT_EQ(forward, c.boundaries);
    std::vector<size_t> backward = {c.text.size()};
    while (backward.front() > 0) {
      // Inserting at the front keeps the offsets ascending, to compare with the parsed ones.
      backward.insert(backward.begin(),
                      PreviousGraphemeBoundary(c.text, backward.front()));
    }
    EXPECT_EQ(backward, c.boundaries);
  }
}

TEST(GraphemeTest, PropertiesOfTheCodePointsTheClustersNeed) {
  struct Case {
    char32_t cp;
    GraphemeBreak want;
  };
  // Only 'a' takes the printable ASCII shortcut; the others go through the range search.
  const Case cases[] = {
      {U'a', GraphemeBreak::kOther},
      {U'汉', GraphemeBreak::kOther},
      {U'\r', GraphemeBreak::kCr},
      {U'\n', GraphemeBreak::kLf},
      {U'\t', GraphemeBreak::kControl},
      {0x0301, GraphemeBreak::kExtend},   // combining acute
      {0xFE0F, GraphemeBreak::kExtend},   // emoji presentation selector
      {0x1F3FD, GraphemeBreak::kExtend},  // skin tone
      {0x200D, GraphemeBreak::kZwj},
      {0x1F1E8, GraphemeBreak::kRegionalIndicator},
      {0x1F468, GraphemeBreak::kExtendedPictographic},  // man
      {0x2764, GraphemeBreak::kExtendedPictographic},   // heart
      {0x1100, GraphemeBreak::kL},
      {0x1161, GraphemeBreak::kV},
      {0x11A8, GraphemeBreak::kT},
      {0xAC00, GraphemeBreak::kLv},
      {0xAC01, GraphemeBreak::kLvt},
      {0x0600, GraphemeBreak::kPrepend},
      {0x0903, GraphemeBreak::kSpacingMark},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphemeBreakOf(c.cp), c.want)
        << std::hex << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace commitform
