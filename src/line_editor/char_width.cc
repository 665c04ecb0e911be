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

}  // namespace

int CharWidth(char32_t cp) {
  // Nothing below U+0300 is in the table.
  if (cp < 0x300) return 1;
  const WidthRange* end = std::end(kWidthRanges);
  const WidthRange* range = std::upper_bound(
      std::begin(kWidthRanges), end, cp,
      [](char32_t value, const WidthRange& r) { return value < r.first; });
  if (range == std::begin(kWidthRanges)) return 1;
  --range;
  return cp <= range->last ? range->width : 1;
}

}  // namespace commitform
