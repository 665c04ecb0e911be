#ifndef COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_
#define COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "line_editor/line_renderer.h"

namespace commitform {

// The rows that list what Tab may complete an answer to, written from the
// start of a row below the answer, each row ending in CR LF: the candidates
// in their order, left to right and row by row, in as many columns as fit,
// each as wide as its widest entry (an entry wider than the window is cut,
// "..." marking the cut). Up to half the window's height, at least 4 rows
// but 2 always left for the prompt and the answer; where not all fit, the
// last row tells how many more there are ("... +12"). The entry `marked`,
// the one in the answer, is shown in reverse video.
std::string ListCandidates(const std::vector<std::string>& candidates,
                           std::optional<size_t> marked, ScreenSize size);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_
