#include "commit/pre_check.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <new>
#include <utility>

#include "base/system_call.h"
#include "commit/git_runner.h"
#include "commit/git_settings.h"
#include "commit/index_lock.h"

namespace commitform {
namespace {

using Clock = std::chrono::steady_clock;

// No colours in what may be shown, whatever the terminal; no counting of
// commits against the upstream branch and no log of submodules, which only
// slow the answer down.
constexpr GitSetting kCheckSettings[] = {
    {"color.status", "never"},
    {"status.aheadBehind", "false"},
    {"status.submoduleSummary", "false"},
};

// A message file that can never be read: the commit asked for git's words
// about unmerged files stops at reading it, if it gets that far, and records
// nothing.
constexpr std::string_view kUnreadableMessage = "/dev/null/message";

// One run of git for the check, which can be started again.
class CheckRun {
 public:
  explicit CheckRun(GitUse use) : use_(std::move(use)) {}

  void Start(GitRunner& git) {
    started_ = true;
    program_.reset();
    output_ = CollectingSink();
    result_ = ProcessResult();
    done_ = false;
    try {
      Status s = git.Start(use_, &program_);
      if (!s.ok()) {
        result_.status = std::move(s);
        done_ = true;
      }
    } catch (const std::bad_alloc&) {
      result_.status = OutOfMemory();
      done_ = true;
    }
  }

  // Waits for git to end, if it runs.
  void WaitForEnd() {
    if (!started_) return;
    while (!Continue()) {
      if (!WaitReady(fd(), POLLIN)) return;  // then it is killed
    }
  }

  // Takes what git has written so far; true once it has ended.
  bool Continue() {
    if (done_ || !started_) return done_;
    if (program_->Continue(output_)) {
      result_ = program_->result();
      done_ = true;
    }
    return done_;
  }

  bool started() const { return started_; }
  bool done() const { return done_; }
  int fd() const { return started_ && !done_ ? program_->fd() : -1; }
  const ProcessResult& result() const { return result_; }
  const std::string& words() const { return output_.text(); }
  // Whether git ran to its end and exited with `status`.
  bool ExitedWith(int status) const {
    return done_ && result_.status.ok() && result_.signal == 0 &&
           result_.exit_status == status;
  }
  bool Exited() const {
    return done_ && result_.status.ok() && result_.signal == 0;
  }

 private:
  GitUse use_;
  std::unique_ptr<StartedProgram> program_;
  CollectingSink output_;
  ProcessResult result_;
  bool started_ = false;
  bool done_ = false;
};

// A use of git beside the check, in the commit's own environment and with
// its settings, so that what it finds (an identity given there, say) is
// what the commit finds.
GitUse CommitLikeUse(std::vector<std::string> arguments,
                     bool output_only = false) {
  GitUse use = {std::move(arguments),
                {std::begin(kCommitSettings), std::end(kCommitSettings)}};
  use.output_only = output_only;
  return use;
}

// A commit run as the check is: as the commit itself is run, with the
// settings that keep git's answer plain and cheap after the commit's own.
GitUse CheckCommitUse(std::vector<std::string> arguments) {
  GitUse use = CommitLikeUse(std::move(arguments));
  use.settings.insert(use.settings.end(), std::begin(kCheckSettings),
                      std::end(kCheckSettings));
  return use;
}

// The commit whose refusal of unmerged files is git's words for them.
GitUse UnmergedWordsUse(bool amend) {
  std::vector<std::string> args = {"commit", "--no-verify"};
  if (amend) args.push_back("--amend");
  args.push_back("-F");
  args.emplace_back(kUnreadableMessage);
  return CheckCommitUse(std::move(args));
}

}  // namespace

std::vector<std::string> CheckArguments(bool amend, bool sign) {
  std::vector<std::string> args = {"commit", "--dry-run", "--no-verify",
                                   "--untracked-files=no"};
  if (amend) args.push_back("--amend");
  if (sign) args.push_back("-S");
  return args;
}

GitUse CheckUse(bool amend, bool sign) {
  return CheckCommitUse(CheckArguments(amend, sign));
}

struct CommitCheck::Impl {
  Impl(bool amend, bool sign, const GitEnvironment& env);

  bool Continue();
  // Whether `run` stopped at the index's lock and is to be tried again; if
  // so it is, at once or once the lock has gone.
  bool TriedAgain(CheckRun& run);
  bool Decide(CheckRun* refusal) {
    refusal_ = refusal;
    decided_ = true;
    return true;
  }
  // Every run, in the order git commit meets what each looks at.
  std::array<CheckRun*, 6> Runs() {
    return {&dry_run_,   &index_,    &author_,
            &committer_, &unmerged_, &unmerged_words_};
  }

  Output& out_;
  GitRunner& git_;
  bool amend_;
  Clock::time_point deadline_;

  CheckRun dry_run_;
  CheckRun index_;
  CheckRun author_;
  CheckRun committer_;
  CheckRun unmerged_;
  CheckRun unmerged_words_;
  std::string lock_;

  CheckRun* waiting_ = nullptr;  // to be tried again once the lock is gone
  Clock::time_point wake_at_;

  bool decided_ = false;
  CheckRun* refusal_ = nullptr;
};

CommitCheck::Impl::Impl(bool amend, bool sign, const GitEnvironment& env)
    : out_(*env.out),
      git_(*env.git),
      amend_(amend),
      deadline_(Clock::now() + kLockPatience),
      dry_run_(CheckUse(amend, sign)),
      index_(CommitLikeUse(
          {"rev-parse", "--path-format=absolute", "--git-path", "index"},
          true)),
      author_(CommitLikeUse({"var", "GIT_AUTHOR_IDENT"})),
      committer_(CommitLikeUse({"var", "GIT_COMMITTER_IDENT"})),
      unmerged_(CommitLikeUse({"ls-files", "--unmerged", "--", ":/"}, true)),
      unmerged_words_(UnmergedWordsUse(amend)) {
  // Side by side: the dry run takes longest; the rest are quick and are
  // needed only when it has been heard.
  dry_run_.Start(git_);
  if (!dry_run_.Exited() && dry_run_.done()) {
    // git cannot be found or started: that is the verdict.
    decided_ = true;
    refusal_ = &dry_run_;
    return;
  }
  index_.Start(git_);
  if (!amend_) author_.Start(git_);
  committer_.Start(git_);
}

bool CommitCheck::Impl::TriedAgain(CheckRun& run) {
  if (lock_.empty() || Clock::now() >= deadline_ || !run.ExitedWith(128) ||
      !(NamesLock(run.words(), lock_) || LockExists(lock_))) {
    return false;
  }
  // As WaitWhileLocked waits, beside the caller.
  waiting_ = &run;
  wake_at_ = Clock::now() + kLockPoll;
  return true;
}

// git commit meets a state it refuses in this order: what the dry run
// refuses for good, unmerged files, the author's identity, the committer's,
// nothing to commit.
bool CommitCheck::Impl::Continue() {
  if (decided_) return true;
  for (CheckRun* run : Runs()) run->Continue();
  if (waiting_) {
    if (Clock::now() < wake_at_) return false;
    if (LockExists(lock_) && Clock::now() < deadline_) {
      wake_at_ = Clock::now() + kLockPoll;
      return false;
    }
    waiting_->Start(git_);
    waiting_ = nullptr;
    return false;
  }
  if (!dry_run_.done() || !index_.done()) return false;
  if (index_.ExitedWith(0) && index_.words().ends_with('\n')) {
    lock_ = LockOf(
        std::string_view(index_.words()).substr(0, index_.words().size() - 1));
  }
  if (TriedAgain(dry_run_)) return false;
  if (!dry_run_.ExitedWith(0) && !dry_run_.ExitedWith(1)) {
    return Decide(&dry_run_);
  }
  if (dry_run_.ExitedWith(1)) {
    if (!unmerged_.started()) unmerged_.Start(git_);
    if (!unmerged_.done()) return false;
    if (unmerged_.ExitedWith(0) && !unmerged_.words().empty()) {
      if (!unmerged_words_.started()) unmerged_words_.Start(git_);
      if (!unmerged_words_.done()) return false;
      if (TriedAgain(unmerged_words_)) return false;
      // Only git's refusal counts: a commit that got as far as the message
      // (the files were resolved meanwhile) leaves the verdict to the rest.
      if (unmerged_words_.Exited() && !unmerged_words_.ExitedWith(0) &&
          unmerged_words_.words().find(kUnreadableMessage) ==
              std::string::npos) {
        return Decide(&unmerged_words_);
      }
    }
  }
  // A `git var` that did not run to its end says nothing: the commit will.
  for (CheckRun* identity : {&author_, &committer_}) {
    if (!identity->started()) continue;
    if (!identity->done()) return false;
    if (identity->Exited() && !identity->ExitedWith(0)) {
      return Decide(identity);
    }
  }
  return Decide(dry_run_.ExitedWith(1) ? &dry_run_ : nullptr);
}

CommitCheck::CommitCheck(bool amend, bool sign, const GitEnvironment& env) {
  try {
    impl_ = std::make_unique<Impl>(amend, sign, env);
  } catch (const std::bad_alloc&) {
    impl_.reset();
  }
}

CommitCheck::~CommitCheck() {
  if (!impl_) return;
  for (CheckRun* run : impl_->Runs()) run->WaitForEnd();
}

int CommitCheck::fd() const {
  if (!impl_ || impl_->decided_ || impl_->waiting_) return -1;
  // The run the verdict waits for first; the others end soon after it.
  for (const CheckRun* run :
       {&impl_->unmerged_words_, &impl_->unmerged_, &impl_->dry_run_,
        &impl_->index_, &impl_->author_, &impl_->committer_}) {
    if (run->fd() >= 0) return run->fd();
  }
  return -1;
}

std::optional<CommitCheck::Clock::time_point> CommitCheck::wake_at() const {
  if (!impl_ || impl_->decided_) return std::nullopt;
  if (impl_->waiting_) return impl_->wake_at_;
  if (fd() < 0) return Clock::now();  // there is progress to make now
  return std::nullopt;
}

bool CommitCheck::Continue() { return !impl_ || impl_->Continue(); }

bool CommitCheck::Refuses() const { return !impl_ || impl_->refusal_; }

const std::string& CommitCheck::index_lock() const {
  static const std::string none;
  return impl_ ? impl_->lock_ : none;
}

std::optional<GitCommitResult> CommitCheck::Finish() {
  if (!impl_) return FailedBeforeGit(OutOfMemory());
  while (!Continue()) {
    int timeout = -1;
    if (std::optional<Clock::time_point> at = wake_at()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
      timeout = static_cast<int>(std::max<long long>(0, left.count()));
    }
    if (WaitFor(fd(), POLLIN, timeout) < 0 && errno != EINTR) {
      return FailedBeforeGit(Status::FromErrno("wait", "git", errno));
    }
  }
  CheckRun* refusal = impl_->refusal_;
  if (!refusal) return std::nullopt;
  // What git lists for a commit it would make is never shown; its words for
  // a refusal are, trimmed, once the editor has let go of the screen.
  CollectedReport report(impl_->out_);
  report.Take(refusal->words());
  return GitOutcome(refusal->result(), report);
}

}  // namespace commitform
