#include "commit/git_runner.h"

#include <new>
#include <utility>

#include "commit/path_search.h"

namespace commitform {
namespace {

constexpr std::string_view kGit = "git";

}  // namespace

GitRunner::GitRunner(std::string search_path,
                     std::vector<std::string> environment)
    : search_path_(std::move(search_path)),
      environment_(std::move(environment)) {}

Status GitRunner::Find(std::string* path) {
  if (!found_) found_ = FindProgram(kGit, search_path_, &path_);
  *path = path_;
  return *found_;
}

std::vector<std::string> GitRunner::EnvironmentFor(const GitUse& use) const {
  return WithGitSettings(environment_, use.settings);
}

Status GitRunner::Prepare(const GitUse& use, std::string* git,
                          std::vector<std::string>* argv, ChildSetup* setup) {
  if (Status s = Find(git); !s.ok()) return s;
  argv->assign({std::string(kGit)});
  argv->insert(argv->end(), use.arguments.begin(), use.arguments.end());
  setup->environment = EnvironmentFor(use);
  setup->discard_errors = use.output_only;
  return Status::Ok();
}

ProcessResult GitRunner::Run(const GitUse& use, OutputSink& sink,
                             std::chrono::milliseconds read_after_exit,
                             const std::function<void()>& exited) {
  std::string git;
  std::vector<std::string> argv;
  ChildSetup setup;
  ProcessResult result;
  if (result.status = Prepare(use, &git, &argv, &setup); !result.status.ok()) {
    return result;
  }
  return RunProgram(git, argv, sink, read_after_exit, exited, setup);
}

Status GitRunner::Start(const GitUse& use,
                        std::unique_ptr<StartedProgram>* started) {
  std::string git;
  std::vector<std::string> argv;
  ChildSetup setup;
  if (Status s = Prepare(use, &git, &argv, &setup); !s.ok()) return s;
  return StartProgram(git, argv, started, setup);
}

std::optional<std::string> GitRunner::Read(const GitUse& use) {
  try {
    CollectingSink output;
    // What git wrote before it exited is read whole; nothing of it comes
    // later, so there is nothing to wait for after its exit.
    const ProcessResult run = Run(use, output, std::chrono::milliseconds(0));
    if (!ReadSucceeded(run, output)) return std::nullopt;
    return output.text();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

bool ReadSucceeded(const ProcessResult& run, const CollectingSink& output) {
  return run.status.ok() && run.signal == 0 && run.exit_status == 0 &&
         !output.cut();
}

GitRunner& ProcessGit() {
  static GitRunner* const git =
      new GitRunner(ProcessSearchPath(), ProcessEnvironment());
  return *git;
}

}  // namespace commitform
