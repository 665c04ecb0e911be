#include "line_editor/char_width.h"

#include <algorithm>
#include <iterator>

namespace commitform {
namespace {

struct WidthRange {
  char32_t first;
  char32_t last;
  int width;
};

constexpr WidthRange kWidthRanges[] = {
#include "line_editor/char_width_table.inc"
};

// The range of the table that holds `cp`, or an empty one.
constexpr WidthRange RangeHolding(char32_t cp) {
  for (const WidthRange& range : kWidthRanges) {
    if (range.first <= cp && cp <= range.last) return range;
  }
  return {1, 0, 1};
}

// The ranges of the characters most answers are made of beyond ASCII (the
// CJK ideographs, the Hangul syllables), taken from the table as it is
// compiled: a character in them is found without a search.
constexpr WidthRange kCommonRanges[] = {RangeHolding(0x4E00),
                                        RangeHolding(0xAC00)};

}  // namespace

int CharWidth(char32_t cp) {
  // Nothing below U+0300 is in the table.
  if (cp < 0x300) return 1;
  for (const WidthRange& range : kCommonRanges) {
    if (range.first <= cp && cp <= range.last) return range.width;
  }
  const WidthRange* end = std::end(kWidthRanges);
  const WidthRange* range = std::upper_bound(
      std::begin(kWidthRanges), end, cp,
      [](char32_t value, const WidthRange& r) { return value < r.first; });
  if (range == std::begin(kWidthRanges)) return 1;
  --range;
  return cp <= range->last ? range->width : 1;
}

int TextWidth(std::string_view text) {
  int width = 0;
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    const bool valid = c.kind == Utf8Char::Kind::kValid;
    width += valid ? CharWidth(c.code_point) : 1;
    text.remove_prefix(valid ? c.length : 1);
  }
  return width;
}

}  // namespace commitform
