#ifndef COMMITFORM_COMMIT_PRE_CHECK_H_
#define COMMITFORM_COMMIT_PRE_CHECK_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commit/git_commit.h"
#include "commit/git_runner.h"
#include "commit/process.h"
#include "commit/report.h"

namespace commitform {

// The arguments after argument zero of the check: a dry run of the commit
// with the run's own options, its untracked files not looked for.
std::vector<std::string> CheckArguments(bool amend, bool sign);

// The check as git is run for it: CheckArguments, with the commit's settings
// and those that keep git's words plain and cheap.
GitUse CheckUse(bool amend, bool sign);

// Asks git whether the commit can be made in the repository's present state,
// before any question is asked: git's own rules decide (a merge in
// progress, an unborn branch, amending without a commit). One run of git
// for CheckUse by `env.git`, standard input on /dev/null, no hook. In two
// steps, so that other reads can run beside it: the constructor starts git,
// Finish waits for it. `*env.out` must outlive it.
class CommitCheck {
 public:
  CommitCheck(bool amend, bool sign, const GitEnvironment& env);
  CommitCheck(const CommitCheck&) = delete;
  CommitCheck& operator=(const CommitCheck&) = delete;

  // nullopt when the commit can be made; otherwise what the run ends with:
  // git's trimmed words written to `env.out` and git's status, or, when git
  // did not run to its end, the failure and status GitCommit would give.
  std::optional<GitCommitResult> Finish();

 private:
  CollectedReport report_;
  std::unique_ptr<StartedProgram> git_;
  std::optional<GitCommitResult> not_run_;  // git could not be started
};

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PRE_CHECK_H_
