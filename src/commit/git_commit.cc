#include "commit/git_commit.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

#include "commit/git_settings.h"
#include "commit/process.h"
#include "commit/report.h"

namespace commitform {
namespace {

constexpr std::string_view kMessageFilePrefix = "git_commit_";

// Shown after the part of git's report that could be kept.
constexpr std::string_view kReportCutText =
    "git report cut short: cannot allocate memory";

}  // namespace

GitCommitResult FailedBeforeGit(Status status) {
  int exit_status = kExitOwnFailure;
  switch (status.kind()) {
    case Status::Kind::kNotFound:
      exit_status = kExitNotFound;
      break;
    case Status::Kind::kCannotRun:
      exit_status = kExitCannotStart;
      break;
    case Status::Kind::kOk:
    case Status::Kind::kFailed:
      break;
  }
  return {std::move(status), exit_status};
}

GitCommitResult GitOutcome(const ProcessResult& run, Report& report) {
  if (!run.status.ok()) return FailedBeforeGit(run.status);
  if (run.signal != 0) {
    report.Abandon();
    std::string text = "signal: " + SignalDescription(run.signal);
    if (run.core_dumped) text += " (core dumped)";
    return {Status::Failure(std::move(text)), kExitSignalBase + run.signal};
  }
  // Exited, whether it recorded the commit or refused it: show what it said.
  report.Finish();
  if (report.CutShort()) {
    return {Status::Failure(std::string(kReportCutText)), run.exit_status};
  }
  return {Status::Ok(), run.exit_status};
}

Status OutOfMemory() {
  return Status::Failure("malloc: " + ErrnoReason(ENOMEM));
}

std::vector<std::string> GitArguments(bool amend, bool sign,
                                      const std::string& message_path) {
  std::vector<std::string> args = {"commit"};
  if (amend) args.push_back("--amend");
  if (sign) args.push_back("-S");
  args.push_back("-F");
  args.push_back(message_path);
  return args;
}

GitUse CommitUse(bool amend, bool sign, const std::string& message_path) {
  return {GitArguments(amend, sign, message_path),
          {std::begin(kCommitSettings), std::end(kCommitSettings)}};
}

GitEnvironment ProcessGitEnvironment() {
  return {TempDirectory(),
          &ProcessGit(),
          SystemRandom,
          &StandardOutput(),
          isatty(STDOUT_FILENO) == 1,
          kReadAfterGitExit};
}

GitCommitResult GitCommit(std::string_view message, bool amend, bool sign) {
  return GitCommit(message, amend, sign, ProcessGitEnvironment());
}

GitCommitResult GitCommit(std::string_view message, bool amend, bool sign,
                          const GitEnvironment& env) {
  // The file is closed and removed when `file` is reset or goes out of scope,
  // whichever way this returns; a caught exception unwinds through here too.
  std::optional<TempFile> file;
  // At a terminal the report is shown as it comes. Through a pipe it waits
  // until git has exited and the file is gone: a reader of the output that
  // has gone ends this process on that write, and must not leave the file
  // behind (a terminal raises no such signal).
  ShownReport shown(*env.out);
  CollectedReport collected(*env.out);
  Report& report = env.out_is_terminal ? static_cast<Report&>(shown)
                                       : static_cast<Report&>(collected);
  ProcessResult run;
  try {
    if (Status s = TempFile::Create(env.temp_dir, kMessageFilePrefix,
                                    env.random, &file);
        !s.ok()) {
      return FailedBeforeGit(std::move(s));
    }
    if (Status s = file->WriteAll(message); !s.ok()) {
      return FailedBeforeGit(std::move(s));
    }
    // git no longer needs the file once it has exited, whatever still holds
    // its output.
    run = env.git->Run(CommitUse(amend, sign, file->path()), report,
                       env.read_after_exit, [&file] { file.reset(); });
  } catch (const std::bad_alloc&) {
    // Only before git started: from then on the report keeps what it can.
    return FailedBeforeGit(OutOfMemory());
  }
  file.reset();
  return GitOutcome(run, report);
}

}  // namespace commitform
