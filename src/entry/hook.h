#ifndef COMMITFORM_ENTRY_HOOK_H_
#define COMMITFORM_ENTRY_HOOK_H_

#include <span>
#include <string_view>

namespace commitform {

// The program as git's prepare-commit-msg hook, with the hook's arguments
// (`operands`: the message file, then perhaps git's source and commit).
//
// For a plain commit or a template it asks the six questions, and for an
// amend (or -c, -C) it asks them starting from the message git proposed;
// the laid-out message goes into the file, followed by the comment lines
// git put there for its editor. Any commit with a message of its own
// (-m, -F, a merge, a squash) is left alone, and so is every commit where
// the process has no terminal: the file stays as git wrote it and the run
// ends with 0 at once, saying nothing.
//
// The questions are asked on the controlling terminal, as git gives its
// hooks none on their standard streams. A run cut short (an interrupt, a
// hang-up) ends as a commitform run would, so git makes no commit; the
// answers given are kept for the next hook run, as is the message where git
// refuses it after the hook. Returns the exit status; `*asking` is true
// while the questions are asked.
int RunHook(std::span<const std::string_view> operands, bool* asking);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_HOOK_H_
