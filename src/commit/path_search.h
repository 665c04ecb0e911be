#ifndef COMMITFORM_COMMIT_PATH_SEARCH_H_
#define COMMITFORM_COMMIT_PATH_SEARCH_H_

#include <string>
#include <string_view>

#include "base/status.h"

namespace commitform {

// Cleans a path lexically: repeated "/" merged, "." elements dropped, and a
// ".." removed together with the element before it ("/.." is "/"; leading ".."
// of a relative path stay). An empty result is ".".
std::string CleanPath(std::string_view path);

// Finds `name` in the colon-separated directory list `search_path`, the way a
// shell would, but refuses a program found through a relative entry (an empty
// entry stands for "."), so that the current directory never supplies it.
// A candidate qualifies when it exists (links followed), is not a directory
// and may be executed with the effective user and group ids. On success
// `found` is the candidate's absolute path. On failure `not_found`, when
// given, tells the two failures apart: true when nothing qualified, false
// when the program was refused for a relative entry.
Status FindProgram(std::string_view name, std::string_view search_path,
                   std::string* found, bool* not_found = nullptr);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PATH_SEARCH_H_
