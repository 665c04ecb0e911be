#ifndef COMMITFORM_LINE_EDITOR_GRAPHEME_H_
#define COMMITFORM_LINE_EDITOR_GRAPHEME_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace commitform {

// What a code point is to the clustering: its Grapheme_Cluster_Break, or
// kExtendedPictographic for the emoji that ZWJ sequences join.
enum class GraphemeBreak : uint8_t {
  kOther,
  kCr,
  kLf,
  kControl,
  kExtend,
  kZwj,
  kRegionalIndicator,
  kPrepend,
  kSpacingMark,
  kL,
  kV,
  kT,
  kLv,
  kLvt,
  kExtendedPictographic,
};

GraphemeBreak GraphemeBreakOf(char32_t cp);

// Extended grapheme clusters: what a reader takes for one character (a
// letter with its accents, a flag, an emoji sequence joined by ZWJ or with
// its skin tone, a Hangul syllable written in jamo). `text` is valid UTF-8.
//
// Whether a cluster ends at byte `at`: always at 0 and at the end, never
// inside a code point. Looks at the code points just before `at`, and back
// over a run of regional indicators, which pair from the run's start.
bool IsGraphemeBoundary(std::string_view text, size_t at);
// The boundary after `at` (< text.size()) and the one before `at` (> 0).
size_t NextGraphemeBoundary(std::string_view text, size_t at);
size_t PreviousGraphemeBoundary(std::string_view text, size_t at);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_GRAPHEME_H_
