#include "commit/pre_check.h"

#include <new>

#include "commit/git_settings.h"
#include "commit/path_search.h"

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

std::optional<GitCommitResult> CheckCommittable(bool amend, bool sign,
                                                const GitEnvironment& env) {
  // Collected whole and shown only when git says no: what it lists for a
  // commit it would make is not wanted before the questions.
  CollectedReport report(*env.out);
  ProcessResult run;
  try {
    std::string git;
    if (Status s = FindProgram("git", env.search_path, &git); !s.ok()) {
      return FailedBeforeGit(std::move(s));
    }
    std::vector<std::string> argv = CheckArguments(amend, sign);
    argv.insert(argv.begin(), "git");
    ChildSetup setup;
    setup.environment = WithGitSettings(
        env.git_environment ? *env.git_environment : ProcessEnvironment(),
        kCheckSettings);
    run = RunProgram(git, argv, report, std::chrono::milliseconds(0), nullptr,
                     setup);
  } catch (const std::bad_alloc&) {
    return FailedBeforeGit(OutOfMemory());
  }
  if (run.status.ok() && run.signal == 0 && run.exit_status == 0) {
    return std::nullopt;
  }
  return GitOutcome(run, report);
}

}  // namespace commitform
