#ifndef COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_
#define COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_

#include <string>
#include <vector>

#include "line_editor/line_renderer.h"

namespace commitform {

// The rows that list what Tab may complete an answer to, written from the
// start of a row below the answer, each row ending in CR LF: the candidates
// in their order, left to right and row by row, in columns as wide as the
// widest (cut to the window's width, "..." marking the cut). At most a few
// rows, fewer in a low window; where not all fit, the last row tells how many
// more there are ("... +12").
std::string ListCandidates(const std::vector<std::string>& candidates,
                           ScreenSize size);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_CANDIDATE_LIST_H_
