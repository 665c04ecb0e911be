#ifndef COMMITFORM_COMMIT_PRE_CHECK_H_
#define COMMITFORM_COMMIT_PRE_CHECK_H_

#include <chrono>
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
// before any question is asked, and says no exactly where `git commit` with
// the same options would refuse, with git's words and status for it:
// - what the dry run refuses (not a repository, -amend with no commit, an
//   amend during a merge: 128; nothing to commit: 1);
// - unmerged files, which the dry run lists as nothing to commit: git
//   commit's own refusal of them (128), asked of a commit that cannot go on
//   past reading its message;
// - no identity of the author (unless amending, which keeps the amended
//   commit's) or of the committer: `git var`'s words for it (128), in the
//   commit's own environment, so that an identity given there counts;
// taken in the order git commit meets them. Each run of git is made by
// `env.git`, with standard input on /dev/null and no hook. A run that stopped
// only because another git held the index's lock is tried again while the lock
// is there, for kLockPatience in all. The verdict (Finish) is nullopt when
// the commit can be made; otherwise what the run ends with: git's trimmed
// words written to `env.out` and git's status, or, when git did not run to
// its end, the failure and status GitCommit would give.
//
// It runs beside the caller, who waits for fd() (readable, or at its end)
// and for wake_at() with whatever else it waits for, and calls Continue()
// when either comes. `*env.out` must outlive it; nothing is
// written to it before Finish. Dropped unfinished, it waits for every git
// it started that still runs: one ended by force could leave the index's
// lock behind, which would turn away every git after it.
class CommitCheck {
 public:
  using Clock = std::chrono::steady_clock;

  CommitCheck(bool amend, bool sign, const GitEnvironment& env);
  CommitCheck(const CommitCheck&) = delete;
  CommitCheck& operator=(const CommitCheck&) = delete;
  ~CommitCheck();

  // What to wait for: a descriptor (-1 when there is none to wait on now)
  // and a moment after which Continue is due whatever the descriptor says
  // (none when only the descriptor matters).
  int fd() const;
  std::optional<Clock::time_point> wake_at() const;

  // Takes what has come and goes on, without waiting. True once the verdict
  // is in.
  bool Continue();
  // Once Continue has said true: whether the commit would be refused.
  bool Refuses() const;

  // Waits for the verdict and gives it, writing git's words for a refusal.
  std::optional<GitCommitResult> Finish();

  // The lock of the index git uses ("" where git named none, outside a
  // repository say): a commit refused for it is tried again as well. Known
  // once the verdict is in.
  const std::string& index_lock() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PRE_CHECK_H_
