#include "commit/git_read.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <unordered_map>

#include "base/utf8.h"
#include "base/white_space.h"
#include "commit/path_search.h"
#include "commit/process.h"

namespace commitform {
namespace {

// The number of commits whose scopes are offered.
constexpr std::string_view kRecentCommits = "1000";

// Ahead of every read: no pager, and no warning about a branch or tag named
// HEAD, which would land in the collected output.
constexpr std::string_view kQuietGit[] = {"git", "--no-pager", "-c",
                                          "core.warnAmbiguousRefs=false"};

// The arguments after kQuietGit for the read of the recent scopes. No
// signature checks (slow, and they print), subjects in UTF-8 whatever the
// configured output encoding, and HEAD never taken for a path.
const std::vector<std::string_view>& RecentScopesArguments() {
  static const std::vector<std::string_view> arguments = {
      "-c",
      "log.showSignature=false",
      "log",
      "-n",
      kRecentCommits,
      "--no-color",
      "--encoding=UTF-8",
      "--format=%s",
      "HEAD",
      "--"};
  return arguments;
}

// git's path and its arguments (argument zero included) for a read with
// `arguments` after kQuietGit; false when git is not found.
bool GitCommand(std::string_view search_path,
                const std::vector<std::string_view>& arguments,
                std::string* git, std::vector<std::string>* argv) {
  if (!FindProgram("git", search_path, git).ok()) return false;
  argv->assign(std::begin(kQuietGit), std::end(kQuietGit));
  argv->insert(argv->end(), arguments.begin(), arguments.end());
  return true;
}

// Whether a read's output is what git meant to write: it exited with status
// 0 and all of the output was kept.
bool Succeeded(const ProcessResult& run, const CollectingSink& output) {
  return run.status.ok() && run.signal == 0 && run.exit_status == 0 &&
         !output.cut();
}

std::vector<std::string> ScopesOfLog(const std::string& log) {
  try {
    return ScopesFromSubjects(log);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Runs git with the arguments after kQuietGit; its output when it exited
// with status 0 and all of the output was kept.
std::optional<std::string> RunGit(
    std::string_view search_path,
    const std::vector<std::string_view>& arguments) {
  try {
    std::string git;
    std::vector<std::string> argv;
    if (!GitCommand(search_path, arguments, &git, &argv)) return std::nullopt;
    CollectingSink output;
    // What git wrote before it exited is read whole; nothing of it comes
    // later, so there is nothing to wait for after its exit. Its warnings
    // and traces go to its standard error, and are not what was asked for.
    ChildSetup setup;
    setup.discard_errors = true;
    const ProcessResult run = RunProgram(
        git, argv, output, std::chrono::milliseconds(0), nullptr, setup);
    if (!Succeeded(run, output)) return std::nullopt;
    return output.text();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Whether the editor can show every byte: valid UTF-8 without control
// characters.
bool Printable(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    if (c.kind != Utf8Char::Kind::kValid) return false;
    if (IsControl(c.code_point)) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

// The scope of one subject line, untrimmed, or nullopt when the line is not
// of the form.
std::optional<std::string_view> ScopeOfSubject(std::string_view line) {
  const size_t open = line.find('(');
  if (open == 0 || open == std::string_view::npos) return std::nullopt;
  if (line.substr(0, open).find_first_of(" \t):") != std::string_view::npos)
    return std::nullopt;
  for (size_t close = line.find(')', open); close != std::string_view::npos;
       close = line.find(')', close + 1)) {
    std::string_view after = line.substr(close + 1);
    if (after.starts_with("!")) after.remove_prefix(1);
    if (after == ":" || after.starts_with(": ")) {
      return line.substr(open + 1, close - open - 1);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadHeadMessage(std::string_view search_path) {
  // The raw message, turned into UTF-8 from the encoding it was recorded in,
  // with no line after it ("format:" separates, and there is one commit).
  return RunGit(search_path, {"-c", "log.showSignature=false", "log", "-n", "1",
                              "--no-color", "--encoding=UTF-8",
                              "--pretty=format:%B", "HEAD", "--"});
}

std::optional<std::string> ReadHeadMessage() {
  return ReadHeadMessage(ProcessSearchPath());
}

std::optional<std::string> ReadGitPath(std::string_view name) {
  std::optional<std::string> path =
      RunGit(ProcessSearchPath(),
             {"rev-parse", "--path-format=absolute", "--git-path", name});
  if (!path || !path->ends_with('\n')) return std::nullopt;
  path->pop_back();
  if (path->empty()) return std::nullopt;
  return path;
}

std::optional<std::string> ReadGitEditor() {
  std::optional<std::string> editor =
      RunGit(ProcessSearchPath(), {"var", "GIT_EDITOR"});
  if (!editor || !editor->ends_with('\n')) return std::nullopt;
  editor->pop_back();
  if (editor->empty()) return std::nullopt;
  return editor;
}

std::optional<HeadCommit> ReadHeadCommit() {
  std::optional<std::string> text =
      RunGit(ProcessSearchPath(),
             {"-c", "log.showSignature=false", "log", "-n", "1", "--no-color",
              "--encoding=UTF-8", "--pretty=format:%ct%n%B", "HEAD", "--"});
  if (!text) return std::nullopt;
  const size_t end = text->find('\n');
  if (end == 0 || end == std::string::npos) return std::nullopt;
  HeadCommit head;
  for (char c : std::string_view(*text).substr(0, end)) {
    if (c < '0' || c > '9') return std::nullopt;
    head.time = head.time * 10 + (c - '0');
  }
  try {
    head.message = text->substr(end + 1);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return head;
}

std::vector<std::string> ReadRecentScopes(std::string_view search_path) {
  std::optional<std::string> log = RunGit(search_path, RecentScopesArguments());
  if (!log) return {};
  return ScopesOfLog(*log);
}

std::unique_ptr<RecentScopesRead> RecentScopesRead::Start(
    std::string_view search_path) {
  try {
    std::string git;
    std::vector<std::string> argv;
    if (!GitCommand(search_path, RecentScopesArguments(), &git, &argv)) {
      return nullptr;
    }
    std::unique_ptr<StartedProgram> started;
    // Its warnings and traces are not scopes.
    ChildSetup setup;
    setup.discard_errors = true;
    if (!StartProgram(git, argv, &started, setup).ok()) return nullptr;
    return std::make_unique<RecentScopesRead>(std::move(started));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::optional<std::vector<std::string>> RecentScopesRead::Continue() {
  if (!git_->Continue(output_)) return std::nullopt;
  if (!Succeeded(git_->result(), output_)) return std::vector<std::string>();
  return ScopesOfLog(output_.text());
}

std::vector<std::string> ReadRecentScopes() {
  return ReadRecentScopes(ProcessSearchPath());
}

std::vector<std::string> ScopesFromSubjects(std::string_view log) {
  std::unordered_map<std::string_view, size_t> uses;
  std::vector<std::string_view> scopes;  // in the order first used
  while (!log.empty()) {
    const size_t end = std::min(log.find('\n'), log.size());
    const std::optional<std::string_view> scope =
        ScopeOfSubject(log.substr(0, end));
    log.remove_prefix(std::min(end + 1, log.size()));
    if (!scope) continue;
    const std::string_view trimmed = TrimSpace(*scope);
    if (trimmed.empty() || !Printable(trimmed)) continue;
    if (uses[trimmed]++ == 0) scopes.push_back(trimmed);
  }
  // Stable: among the equally used, the first used stays first.
  std::stable_sort(scopes.begin(), scopes.end(),
                   [&](std::string_view a, std::string_view b) {
                     return uses.find(a)->second > uses.find(b)->second;
                   });
  return std::vector<std::string>(scopes.begin(), scopes.end());
}

}  // namespace commitform
