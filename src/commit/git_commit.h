#ifndef COMMITFORM_COMMIT_GIT_COMMIT_H_
#define COMMITFORM_COMMIT_GIT_COMMIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/status.h"
#include "commit/temp_file.h"

namespace commitform {

// What handing a message to git came to.
struct GitCommitResult {
  // Not ok when git was not run to its end: the message file could not be
  // made, git was not found or could not start, or a signal ended it.
  Status status = Status::Ok();
  // git's exit status when it ran: 0 for a recorded commit, otherwise the
  // status with which git refused it.
  int git_exit_status = 0;
};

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
// prints git's trimmed report, then removes the file again, on every return.
// A refused commit is reported by git itself and is not a failure here.
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign,
                          const GitEnvironment& env);
GitCommitResult GitCommit(std::string_view message, bool amend, bool sign);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_COMMIT_H_
