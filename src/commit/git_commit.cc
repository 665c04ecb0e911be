#include "commit/git_commit.h"

#include <cstdlib>
#include <optional>

#include "commit/path_search.h"
#include "commit/process.h"
#include "questionnaire/white_space.h"

namespace commitform {
namespace {
constexpr std::string_view kMessageFilePrefix = "git_commit_";
}  // namespace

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
  // The file is closed and removed when `file` goes out of scope, whichever
  // way this returns.
  std::optional<TempFile> file;
  if (Status s =
          TempFile::Create(env.temp_dir, kMessageFilePrefix, env.random, &file);
      !s.ok()) {
    return {s};
  }
  if (Status s = file->WriteAll(message); !s.ok()) return {s};

  std::string git;
  if (Status s = FindProgram("git", env.search_path, &git); !s.ok()) {
    return {s};
  }
  std::vector<std::string> argv = GitArguments(amend, sign, file->path());
  argv.insert(argv.begin(), "git");
  ProcessResult run = RunCollectingOutput(git, argv);

  switch (run.end) {
    case ProcessResult::End::kNotStarted:
      return {Status::FromErrno("fork/exec", git, run.status)};
    case ProcessResult::End::kWaitFailed:
      // git ran, but how it ended is unknown: not a success.
      return {Status::Failure("wait: " + ErrnoReason(run.status))};
    case ProcessResult::End::kSignaled: {
      std::string text = "signal: " + SignalDescription(run.status);
      if (run.core_dumped) text += " (core dumped)";
      return {Status::Failure(std::move(text))};
    }
    case ProcessResult::End::kExited:
      break;
  }
  // Exited, whether it recorded the commit or refused it: show what it said.
  env.out->WriteParts({TrimSpace(run.output), "\n"});
  return {Status::Ok(), run.status};
}

}  // namespace commitform
