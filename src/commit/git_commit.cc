#include "commit/git_commit.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>

#include "commit/path_search.h"
#include "commit/process.h"
#include "questionnaire/white_space.h"

namespace commitform {
namespace {

constexpr std::string_view kMessageFilePrefix = "git_commit_";

// Shown after the part of git's report that could be kept.
constexpr std::string_view kReportCutText =
    "git report cut short: cannot allocate memory";

// The outcome of a git that was started (or failed to be), once its output
// has been collected.
GitCommitResult Outcome(const ProcessResult& run, const std::string& git,
                        Output& out) {
  switch (run.end) {
    case ProcessResult::End::kNotStarted:
      return {Status::FromErrno("fork/exec", git, run.status),
              kExitCannotStart};
    case ProcessResult::End::kWaitFailed:
      // git ran, but how it ended is unknown: not a success.
      return {Status::Failure("wait: " + ErrnoReason(run.status)),
              kExitOwnFailure};
    case ProcessResult::End::kSignaled: {
      std::string text = "signal: " + SignalDescription(run.status);
      if (run.core_dumped) text += " (core dumped)";
      return {Status::Failure(std::move(text)), kExitSignalBase + run.status};
    }
    case ProcessResult::End::kExited:
      break;
  }
  // Exited, whether it recorded the commit or refused it: show what it said.
  out.WriteParts({TrimSpace(run.output), "\n"});
  if (run.output_cut) {
    return {Status::Failure(std::string(kReportCutText)), run.status};
  }
  return {Status::Ok(), run.status};
}

}  // namespace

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

GitEnvironment ProcessGitEnvironment() {
  const char* path = std::getenv("PATH");
  return {TempDirectory(), path ? path : "", SystemRandom, &StandardOutput()};
}

GitCommitResult GitCommit(std::string_view message, bool amend, bool sign) {
  return GitCommit(message, amend, sign, ProcessGitEnvironment());
}

GitCommitResult GitCommit(std::string_view message, bool amend, bool sign,
                          const GitEnvironment& env) {
  // The file is closed and removed when `file` is reset or goes out of scope,
  // whichever way this returns; a caught exception unwinds through here too.
  std::optional<TempFile> file;
  std::string git;
  ProcessResult run;
  try {
    if (Status s = TempFile::Create(env.temp_dir, kMessageFilePrefix,
                                    env.random, &file);
        !s.ok()) {
      return {std::move(s), kExitOwnFailure};
    }
    if (Status s = file->WriteAll(message); !s.ok()) {
      return {std::move(s), kExitOwnFailure};
    }
    bool not_found = false;
    if (Status s = FindProgram("git", env.search_path, &git, &not_found);
        !s.ok()) {
      return {std::move(s), not_found ? kExitNotFound : kExitCannotStart};
    }
    std::vector<std::string> argv = GitArguments(amend, sign, file->path());
    argv.insert(argv.begin(), "git");
    run = RunCollectingOutput(git, argv);
  } catch (const std::bad_alloc&) {
    // Only before git started: from then on the runner keeps what it can.
    return {OutOfMemory(), kExitOwnFailure};
  }
  // git has ended and all it said is collected. The file goes before the
  // report is written: a reader of the output that has gone ends this
  // process on that write, and must not leave the file behind.
  file.reset();
  return Outcome(run, git, *env.out);
}

}  // namespace commitform
