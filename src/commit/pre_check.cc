#include "commit/pre_check.h"

#include <poll.h>

#include <cerrno>
#include <new>
#include <utility>

#include "base/system_call.h"
#include "commit/git_settings.h"
#include "commit/index_lock.h"
#include "commit/path_search.h"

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
  CheckRun(std::vector<std::string> argv, ChildSetup setup)
      : argv_(std::move(argv)), setup_(std::move(setup)) {}

  void Start(const std::string& git) {
    started_ = true;
    program_.reset();
    output_ = CollectingSink();
    result_ = ProcessResult();
    done_ = false;
    try {
      Status s = StartProgram(git, argv_, &program_, setup_);
      if (!s.ok()) {
        result_.status = std::move(s);
        done_ = true;
      }
    } catch (const std::bad_alloc&) {
      result_.status = OutOfMemory();
      done_ = true;
    }
  }
  // Ends as git would end for a git that cannot be found or started.
  void Fail(Status status) {
    started_ = done_ = true;
    result_.status = std::move(status);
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
  std::vector<std::string> argv_;
  ChildSetup setup_;
  std::unique_ptr<StartedProgram> program_;
  CollectingSink output_;
  ProcessResult result_;
  bool started_ = false;
  bool done_ = false;
};

std::vector<std::string> WithGit(std::vector<std::string> args) {
  args.insert(args.begin(), "git");
  return args;
}

ChildSetup SetupWith(std::vector<std::string> environment,
                     bool output_only = false) {
  ChildSetup setup;
  setup.environment = std::move(environment);
  setup.discard_errors = output_only;
  return setup;
}

// The commit whose refusal of unmerged files is git's words for them.
std::vector<std::string> UnmergedWordsArguments(bool amend) {
  std::vector<std::string> args = {"commit", "--no-verify"};
  if (amend) args.push_back("--amend");
  args.push_back("-F");
  args.emplace_back(kUnreadableMessage);
  return args;
}

}  // namespace

std::vector<std::string> CheckArguments(bool amend, bool sign) {
  std::vector<std::string> args = {"commit", "--dry-run", "--no-verify",
                                   "--untracked-files=no"};
  if (amend) args.push_back("--amend");
  if (sign) args.push_back("-S");
  return args;
}

std::optional<GitCommitResult> CheckCommittable(bool amend, bool sign,
                                                const GitEnvironment& env) {
  return CommitCheck(amend, sign, env).Finish();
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

  Output& out_;
  bool amend_;
  std::string git_;
  std::vector<std::string> environment_;  // the commit's own
  std::vector<std::string> check_environment_;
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
      amend_(amend),
      environment_(env.git_environment ? *env.git_environment
                                       : ProcessEnvironment()),
      check_environment_(WithGitSettings(environment_, kCheckSettings)),
      deadline_(Clock::now() + kLockPatience),
      dry_run_(WithGit(CheckArguments(amend, sign)),
               SetupWith(check_environment_)),
      index_(WithGit({"rev-parse", "--path-format=absolute", "--git-path",
                      "index"}),
             SetupWith(environment_, true)),
      author_(WithGit({"var", "GIT_AUTHOR_IDENT"}), SetupWith(environment_)),
      committer_(WithGit({"var", "GIT_COMMITTER_IDENT"}),
                 SetupWith(environment_)),
      unmerged_(WithGit({"ls-files", "--unmerged", "--", ":/"}),
                SetupWith(environment_, true)),
      unmerged_words_(WithGit(UnmergedWordsArguments(amend)),
                      SetupWith(check_environment_)) {
  if (Status s = FindProgram("git", env.search_path, &git_); !s.ok()) {
    dry_run_.Fail(std::move(s));
    decided_ = true;
    refusal_ = &dry_run_;
    return;
  }
  // Side by side: the dry run takes longest; the rest are quick and are
  // needed only when it has been heard.
  dry_run_.Start(git_);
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
  for (CheckRun* run : {&dry_run_, &index_, &author_, &committer_, &unmerged_,
                        &unmerged_words_}) {
    run->Continue();
  }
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

CommitCheck::~CommitCheck() = default;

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
