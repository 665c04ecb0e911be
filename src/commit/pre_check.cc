#include "commit/pre_check.h"

#include <poll.h>

#include <cerrno>
#include <new>
#include <utility>

#include "base/system_call.h"
#include "commit/git_settings.h"

namespace commitform {
namespace {

// No colours in what may be shown, whatever the terminal; no counting of
// commits against the upstream branch and no log of submodules, which only
// slow the answer down.
constexpr GitSetting kCheckSettings[] = {
    {"color.status", "never"},
    {"status.aheadBehind", "false"},
    {"status.submoduleSummary", "false"},
};

}  // namespace

std::vector<std::string> CheckArguments(bool amend, bool sign) {
  std::vector<std::string> args = {"commit", "--dry-run", "--no-verify",
                                   "--untracked-files=no"};
  if (amend) args.push_back("--amend");
  if (sign) args.push_back("-S");
  return args;
}

GitUse CheckUse(bool amend, bool sign) {
  // As the commit itself is run, with the settings that keep git's answer
  // plain and cheap after the commit's own.
  GitUse use = {CheckArguments(amend, sign),
                {std::begin(kCommitSettings), std::end(kCommitSettings)}};
  use.settings.insert(use.settings.end(), std::begin(kCheckSettings),
                      std::end(kCheckSettings));
  return use;
}

// What git lists for a commit it would make is collected whole and shown only
// when git says no: it is not wanted before the questions.
CommitCheck::CommitCheck(bool amend, bool sign, const GitEnvironment& env)
    : report_(*env.out) {
  try {
    if (Status s = env.git->Start(CheckUse(amend, sign), &git_); !s.ok()) {
      not_run_ = FailedBeforeGit(std::move(s));
    }
  } catch (const std::bad_alloc&) {
    not_run_ = FailedBeforeGit(OutOfMemory());
  }
}

std::optional<GitCommitResult> CommitCheck::Finish() {
  if (not_run_) return not_run_;
  while (!git_->Continue(report_)) {
    if (!WaitReady(git_->fd(), POLLIN)) {
      return FailedBeforeGit(Status::FromErrno("wait", "git", errno));
    }
  }
  const ProcessResult& run = git_->result();
  if (run.status.ok() && run.signal == 0 && run.exit_status == 0) {
    return std::nullopt;
  }
  return GitOutcome(run, report_);
}

}  // namespace commitform
