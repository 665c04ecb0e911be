#ifndef COMMITFORM_COMMIT_GIT_COMMIT_H_
#define COMMITFORM_COMMIT_GIT_COMMIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/status.h"
#include "commit/temp_file.h"

namespace commitform {

// Exit statuses for a run that did not get git to run to its end, as other
// programs that run a program use them, so that a script can tell them from
// git's own statuses.
inline constexpr int kExitOwnFailure = 125;  // this program's own failure
inline constexpr int kExitCannotStart = 126;
inline constexpr int kExitNotFound = 127;
inline constexpr int kExitSignalBase = 128;  // plus the signal's number

// What handing a message to git came to.
struct GitCommitResult {
  // Not ok when there is a line to show the user: git did not run to its
  // end, or memory ran out while its report was collected.
  Status status = Status::Ok();
  // The status the program exits with: git's own exit status when it ran to
  // its end (0 for a recorded commit); kExitOwnFailure when the message file
  // could not be made or written, memory ran out before git started or
  // waiting for git failed; kExitCannotStart when git could not be started
  // or was found only relative to the working directory; kExitNotFound when
  // it was not found; kExitSignalBase plus the signal that ended git.
  int exit_status = 0;
};

// The failure of an allocation before git ran.
Status OutOfMemory();

// The arguments after argument zero: "commit", "--amend" when amending, "-S"
// when signing, "-F" and the message file.
std::vector<std::string> GitArguments(bool amend, bool sign,
                                      const std::string& message_path);

// The world GitCommit runs in; tests substitute their own.
struct GitEnvironment {
  std::string temp_dir;     // where the message file goes
  std::string search_path;  // where git is looked for
  RandomSource random;      // names the message file
  Output* out;              // receives git's report
};
GitEnvironment ProcessGitEnvironment();

// Writes `message` to a new temporary file, runs "git commit" on it and
// prints git's trimmed report. The file is removed on every return, and
// before the report is written. A refused commit is reported by git itself
// and is not a failure here. Running out of memory is returned as a failure
// like any other, not thrown.
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign,
                          const GitEnvironment& env);
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_COMMIT_H_
