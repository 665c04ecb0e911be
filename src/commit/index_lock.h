#ifndef COMMITFORM_COMMIT_INDEX_LOCK_H_
#define COMMITFORM_COMMIT_INDEX_LOCK_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "commit/report.h"

namespace commitform {

// Another git (an editor refreshing the index, a status in a prompt) holds
// the index's lock file for a moment now and then. A run of git that stopped
// only because it found that lock is tried again while the lock is there,
// for kLockPatience in all from the first try, so that only a lock that
// stays ends the run with git's words.

inline constexpr std::chrono::milliseconds kLockPatience{2000};
// How often the lock is looked at while another git holds it.
inline constexpr std::chrono::milliseconds kLockPoll{10};

// The name git gives the lock of the index at `index` (`git rev-parse
// --git-path index`, which follows GIT_INDEX_FILE as the commit does).
std::string LockOf(std::string_view index);

// Whether `lock` is there now.
bool LockExists(const std::string& lock);

// Whether `words` (what git wrote) name `lock` as git names a file in its
// messages, between single quotes: in every language git speaks, its
// failure to take a lock says which.
bool NamesLock(std::string_view words, std::string_view lock);

// A git that exited with 128, git's status for a lock it could not take, and
// whose words name `lock`.
bool StoppedAtLock(int exit_status, std::string_view words,
                   std::string_view lock);

// Sleeps for kLockPoll, and on while `lock` is there and `deadline` has not
// passed: git is never tried again at once, which would only find the lock
// of a git that takes it again and again.
void WaitWhileLocked(const std::string& lock,
                     std::chrono::steady_clock::time_point deadline);

// A report shown as git writes it, except that its first line is held back
// while it names `lock`: git writes nothing before its failure to take the
// lock, so a run that stopped there is known by its first line, and that
// line is dropped when the run is tried again. Any other first line, and
// all after it, go to `shown` at once.
class LockHeldReport : public Report {
 public:
  LockHeldReport(Report& shown, std::string lock)
      : shown_(shown), lock_(std::move(lock)) {}

  void Take(std::string_view piece) override;
  void Finish() override;
  void Abandon() override;
  bool CutShort() const override { return cut_ || shown_.CutShort(); }

  // Whether all git wrote is held back and names the lock: git stopped at
  // it, before doing anything, and what it wrote is to be dropped if it is
  // tried again.
  bool HeldAtLock() const { return !passed_ && NamesLock(held_, lock_); }
  const std::string& held() const { return held_; }

  // Hands what is held back to `shown` and passes on all that follows.
  void Release();

 private:
  Report& shown_;
  std::string lock_;
  std::string held_;
  bool passed_ = false;  // what git writes now goes to `shown_`
  bool cut_ = false;
};

// Runs git through `run` with a report that holds back a stop at `lock`,
// and again while git stops there and kLockPatience has not passed since
// the first try: what a run that is tried again wrote is dropped, the last
// run's words go to `report`, which is left for the caller to finish. The
// last run's end.
ProcessResult RunWhileLocked(const std::string& lock, Report& report,
                             const std::function<ProcessResult(Report&)>& run);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_INDEX_LOCK_H_
