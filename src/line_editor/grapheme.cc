#include "line_editor/grapheme.h"

#include <algorithm>
#include <iterator>

#include "base/utf8.h"

namespace commitform {
namespace {

struct BreakRange {
  char32_t first;
  char32_t last;
  GraphemeBreak value;
};

constexpr BreakRange kBreakRanges[] = {
#include "line_editor/grapheme_table.inc"
};

using B = GraphemeBreak;

// The start of the code point that ends at `at` (> 0).
size_t CodePointBefore(std::string_view text, size_t at) {
  do --at;
  while (at > 0 && IsUtf8Continuation(text[at]));
  return at;
}

GraphemeBreak BreakAt(std::string_view text, size_t at) {
  return GraphemeBreakOf(DecodeUtf8(text.substr(at)).code_point);
}

// Whether the emoji sequence rule joins an Extended_Pictographic after the
// ZWJ that ends at `zwj_end`: the ZWJ follows a pictograph and marks only.
bool JoinsPictograph(std::string_view text, size_t zwj_end) {
  size_t at = CodePointBefore(text, zwj_end);  // the ZWJ
  while (at > 0) {
    at = CodePointBefore(text, at);
    const GraphemeBreak before = BreakAt(text, at);
    if (before == B::kExtendedPictographic) return true;
    if (before != B::kExtend) return false;
  }
  return false;
}

// Whether the regional indicators before `at`, back to the run's start, are
// an odd number: the one at `at` then completes a pair.
bool OddIndicatorsBefore(std::string_view text, size_t at) {
  bool odd = false;
  while (at > 0) {
    at = CodePointBefore(text, at);
    if (BreakAt(text, at) != B::kRegionalIndicator) break;
    odd = !odd;
  }
  return odd;
}

// The rules of the clustering between the code point before `at` (of class
// `before`) and the one at `at` (`after`), but for those that look further
// back, which the callers apply.
enum class Between { kBreak, kJoin, kLookBack };

Between Rule(GraphemeBreak before, GraphemeBreak after) {
  if (before == B::kCr && after == B::kLf) return Between::kJoin;
  if (before == B::kCr || before == B::kLf || before == B::kControl) {
    return Between::kBreak;
  }
  if (after == B::kCr || after == B::kLf || after == B::kControl) {
    return Between::kBreak;
  }
  if (before == B::kL && (after == B::kL || after == B::kV || after == B::kLv ||
                          after == B::kLvt)) {
    return Between::kJoin;
  }
  if ((before == B::kLv || before == B::kV) &&
      (after == B::kV || after == B::kT)) {
    return Between::kJoin;
  }
  if ((before == B::kLvt || before == B::kT) && after == B::kT) {
    return Between::kJoin;
  }
  if (after == B::kExtend || after == B::kZwj || after == B::kSpacingMark) {
    return Between::kJoin;
  }
  if (before == B::kPrepend) return Between::kJoin;
  if (before == B::kZwj && after == B::kExtendedPictographic) {
    return Between::kLookBack;
  }
  if (before == B::kRegionalIndicator && after == B::kRegionalIndicator) {
    return Between::kLookBack;
  }
  return Between::kBreak;
}

}  // namespace

GraphemeBreak GraphemeBreakOf(char32_t cp) {
  // Printable ASCII is Other; most text is.
  if (cp >= 0x20 && cp < 0x7F) return B::kOther;
  const BreakRange* end = std::end(kBreakRanges);
  const BreakRange* range = std::upper_bound(
      std::begin(kBreakRanges), end, cp,
      [](char32_t value, const BreakRange& r) { return value < r.first; });
  if (range == std::begin(kBreakRanges)) return B::kOther;
  --range;
  return cp <= range->last ? range->value : B::kOther;
}

bool IsGraphemeBoundary(std::string_view text, size_t at) {
  if (at == 0 || at >= text.size()) return true;
  if (IsUtf8Continuation(text[at])) return false;
  // Two printable ASCII characters always part.
  const auto ascii = [](char c) { return c >= 0x20 && c < 0x7F; };
  if (ascii(text[at]) && ascii(text[at - 1])) return true;
  const size_t before_at = CodePointBefore(text, at);
  const GraphemeBreak before = BreakAt(text, before_at);
  const GraphemeBreak after = BreakAt(text, at);
  switch (Rule(before, after)) {
    case Between::kBreak:
      return true;
    case Between::kJoin:
      return false;
    case Between::kLookBack:
      break;
  }
  if (after == B::kRegionalIndicator) return !OddIndicatorsBefore(text, at);
  return !JoinsPictograph(text, at);
}

size_t NextGraphemeBoundary(std::string_view text, size_t at) {
  do ++at;
  while (!IsGraphemeBoundary(text, at));
  return at;
}

size_t PreviousGraphemeBoundary(std::string_view text, size_t at) {
  do --at;
  while (!IsGraphemeBoundary(text, at));
  return at;
}

}  // namespace commitform
