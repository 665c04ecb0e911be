#ifndef COMMITFORM_COMMIT_GIT_COMMIT_H_
#define COMMITFORM_COMMIT_GIT_COMMIT_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "base/output.h"
#include "base/status.h"
#include "base/temp_file.h"
#include "commit/git_runner.h"
#include "commit/process.h"
#include "commit/report.h"

namespace commitform {

// How long, after git has exited, the output that its children (a hook's
// background job, say) still write is waited for.
inline constexpr std::chrono::milliseconds kReadAfterGitExit{2000};

// What handing a message to git came to.
struct GitCommitResult {
  // Not ok when there is a line to show the user: git did not run to its
  // end, or memory ran out while its report was collected.
  Status status = Status::Ok();
  // The status the program exits with: git's own exit status when it ran to
  // its end (0 for a recorded commit); kExitOwnFailure when the message file
  // could not be made or written, a resource of this program failed before
  // git started (memory, the output pipe, /dev/null) or waiting for git
  // failed; kExitCannotStart when git could not be started or was found only
  // relative to the working directory; kExitNotFound when it was not found;
  // kExitSignalBase plus the signal that ended git.
  int exit_status = 0;
};

// A failure before git ran to its end, with the exit status its kind gives.
GitCommitResult FailedBeforeGit(Status status);

// The outcome of a git that ran, once its output has been read into
// `report`: shown to its end when git exited, dropped when a signal ended it.
GitCommitResult GitOutcome(const ProcessResult& run, Report& report);

// The failure of an allocation before git ran.
Status OutOfMemory();

// The arguments after argument zero: "commit", "--amend" when amending, "-S"
// when signing, "-F" and the message file.
std::vector<std::string> GitArguments(bool amend, bool sign,
                                      const std::string& message_path);

// The commit as git is run for it: GitArguments, with the settings the
// commit needs whatever the user's configuration says (kCommitSettings).
GitUse CommitUse(bool amend, bool sign, const std::string& message_path);

// The world GitCommit runs in; tests substitute their own.
struct GitEnvironment {
  std::string temp_dir;          // where the message file goes
  GitRunner* git;                // runs git
  RandomSource random;           // names the message file
  Output* out;                   // receives git's report
  bool out_is_terminal = false;  // the report is shown as git writes it
  std::chrono::milliseconds read_after_exit = kReadAfterGitExit;
  // Where answers were edited at a terminal: the index's lock, so that a
  // commit git refused only because another git held it is tried again
  // (kLockPatience in all). "" runs git once.
  std::string index_lock = "";
};
// This process's world: its temporary directory, its git (ProcessGit) and
// its standard output.
GitEnvironment ProcessGitEnvironment();

// Writes `message` to a new temporary file, runs "git commit" on it and
// prints git's trimmed report: at a terminal as git writes it, elsewhere
// whole once git has exited and the file is gone. The file is removed as
// soon as git exits (where git may be tried again, once it will not be),
// and on every return. What git's children write after
// that is part of the report for at most `read_after_exit`. A refused commit
// is reported by git itself and is not a failure here. Running out of
// memory is returned as a failure like any other, not thrown.
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign,
                          const GitEnvironment& env);
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_COMMIT_H_
