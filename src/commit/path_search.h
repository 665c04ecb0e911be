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

// Finds `name` in the colon-separated directory list `search_path`: each
// entry in turn (an empty one stands for ".") joined with `name` and cleaned
// lexically, as CleanPath does, without asking the file system. This is not
// quite a shell's search: an entry "/opt/link/.." names "/opt" even where
// "link" is a symbolic link to a directory elsewhere, whose parent a shell
// would search instead. A candidate qualifies
// when it exists (links followed), is not a directory and may be executed
// with the effective user and group ids. A program found through a relative
// entry is refused, so that the current directory never supplies it. On
// success `found` is the candidate's absolute path; a failure is of kind
// kNotFound when nothing qualified, kCannotRun when the program was refused
// for a relative entry.
Status FindProgram(std::string_view name, std::string_view search_path,
                   std::string* found);

// The process's search path: the value of PATH, "" when it is unset.
std::string ProcessSearchPath();

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PATH_SEARCH_H_
