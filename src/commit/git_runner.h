#ifndef COMMITFORM_COMMIT_GIT_RUNNER_H_
#define COMMITFORM_COMMIT_GIT_RUNNER_H_

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "commit/git_settings.h"
#include "commit/process.h"

namespace commitform {

// The one place that starts git. Every run of git the program makes (the
// check before the questions, the read-only reads, the commit) is described
// once as a GitUse and handed to a GitRunner, which finds git once and gives
// each run the arguments and the environment its use describes.
//
// To add a use of git, write a function that returns its GitUse, beside the
// code that makes sense of what git says, and hand the use to:
//   GitRunner::Read   for a read whose failure reads as nothing: git's
//                     standard output when it succeeded;
//   GitRunner::Run    for a run waited for, its output taken by a sink as
//                     it comes (the commit);
//   GitRunner::Start  for a run beside the caller, who waits for it with
//                     whatever else it waits for (the check beside the first
//                     question, the scopes read beside the editor).
// A use that is tried again (while another git holds the index, say) is
// simply handed over again: git is not looked for a second time. A read of
// the editor git would start, for example:
//
//   GitUse EditorUse() { return {{"var", "GIT_EDITOR"}, {}, true}; }
//   std::optional<std::string> editor = ProcessGit().Read(EditorUse());

// What sets one run of git apart from another.
struct GitUse {
  // The arguments after argument zero, exactly as git receives them.
  std::vector<std::string> arguments;
  // Settings this use needs whatever the user's configuration says. They
  // reach git through its environment (WithGitSettings) and win over the
  // user's, wherever those come from; the user's other settings still reach
  // git, and the argument list stays as written above. The texts must
  // outlive the run (they are usually constants).
  std::vector<GitSetting> settings;
  // Only git's standard output is wanted: its standard error (warnings,
  // traces the environment asks for) goes to /dev/null instead of joining
  // the output.
  bool output_only = false;
};

// Starts git for each use. git is looked for on the first run, by the rules
// of FindProgram, and what was found (or the failure) is kept for every run
// after it.
class GitRunner {
 public:
  // git is looked for on `search_path` (a list of directories as in PATH)
  // and run with `environment` ("NAME=value" entries) and each use's
  // settings.
  GitRunner(std::string search_path, std::vector<std::string> environment);
  GitRunner(const GitRunner&) = delete;
  GitRunner& operator=(const GitRunner&) = delete;

  // Runs git for `use` and waits for it, as RunProgram runs a program:
  // standard input on /dev/null, the output to `sink` as it is read (standard
  // error too unless the use wants output only), `exited` called once git
  // has exited, and the pipe read for at most `read_after_exit` after that.
  // When git cannot be found the result's status is FindProgram's failure
  // (kind kNotFound, or kCannotRun for a program found through a relative
  // entry), as when it cannot be started. Throws std::bad_alloc only before
  // git is started.
  ProcessResult Run(const GitUse& use, OutputSink& sink,
                    std::chrono::milliseconds read_after_exit,
                    const std::function<void()>& exited = {});

  // Starts git for `use` beside the caller, as StartProgram does. Fails with
  // Run's texts and kinds. Throws std::bad_alloc only before git is started.
  Status Start(const GitUse& use, std::unique_ptr<StartedProgram>* started);

  // What git wrote to its standard output when run for `use`, once it has
  // exited with status 0 and all of it was kept; nullopt when the run failed
  // in any way (git not found or not started, killed, a non-zero exit
  // status, memory running out), which is never shown: a read helps the
  // user, and one that fails is as if nothing was there. Never throws.
  std::optional<std::string> Read(const GitUse& use);

  // The environment a run for `use` gets.
  std::vector<std::string> EnvironmentFor(const GitUse& use) const;

 private:
  // git's path, found on first use; FindProgram's failure when not found.
  Status Find(std::string* path);
  // git's path, its whole argument list and what the child gets for `use`.
  Status Prepare(const GitUse& use, std::string* git,
                 std::vector<std::string>* argv, ChildSetup* setup);

  std::string search_path_;
  std::vector<std::string> environment_;
  std::optional<Status> found_;  // set once git has been looked for
  std::string path_;
};

// Whether a run's output is what git meant to write: git exited with status
// 0 and `output` kept all of it. Read gives the output only then; a run
// started beside the caller is judged by the same rule.
bool ReadSucceeded(const ProcessResult& run, const CollectingSink& output);

// This process's runner: git looked for on PATH and run with this process's
// environment. Made on first use, so that one run of the program looks for
// git once, whichever runs of git it makes.
GitRunner& ProcessGit();

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_RUNNER_H_
