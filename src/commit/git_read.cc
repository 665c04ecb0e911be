#include "commit/git_read.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <new>
#include <unordered_map>

#include "base/system_call.h"
#include "base/utf8.h"
#include "base/white_space.h"
#include "commit/git_settings.h"
#include "commit/process.h"

namespace commitform {
namespace {

// The number of commits whose scopes are offered.
constexpr std::string_view kRecentCommits = "1000";

// Ahead of every read's arguments: no pager.
constexpr std::string_view kNoPager = "--no-pager";

// Every read's settings: no warning about a branch or tag named HEAD, which
// would land in the collected output.
constexpr GitSetting kQuietRead = {"core.warnAmbiguousRefs", "false"};

// A read of `arguments` with `settings` beside kQuietRead: only its
// standard output is read, as its warnings and traces are not what was
// asked for.
GitUse ReadUse(std::initializer_list<std::string_view> arguments,
               std::initializer_list<GitSetting> settings = {}) {
  GitUse use;
  use.arguments.emplace_back(kNoPager);
  use.arguments.insert(use.arguments.end(), arguments.begin(), arguments.end());
  use.settings.push_back(kQuietRead);
  use.settings.insert(use.settings.end(), settings.begin(), settings.end());
  use.output_only = true;
  return use;
}

// No signature checks in a log (slow, and they print).
constexpr GitSetting kNoSignatures = {"log.showSignature", "false"};

// The read of the recent scopes: subjects in UTF-8 whatever the configured
// output encoding, and HEAD never taken for a path.
GitUse RecentScopesUse() {
  return ReadUse({"log", "-n", kRecentCommits, "--no-color", "--encoding=UTF-8",
                  "--format=%s", "HEAD", "--"},
                 {kNoSignatures});
}

// The raw message, turned into UTF-8 from the encoding it was recorded in,
// with no line after it ("format:" separates, and there is one commit).
GitUse HeadMessageUse() {
  return ReadUse({"log", "-n", "1", "--no-color", "--encoding=UTF-8",
                  "--pretty=format:%B", "HEAD", "--"},
                 {kNoSignatures});
}

// What a read of one value prints, without the line feed after it; nullopt
// when the read failed or printed no whole line.
std::optional<std::string> ReadOneLine(GitRunner& git, const GitUse& use) {
  std::optional<std::string> line = git.Read(use);
  if (!line || !line->ends_with('\n')) return std::nullopt;
  line->pop_back();
  return line;
}

std::vector<std::string> ScopesOfLog(const std::string& log) {
  try {
    return ScopesFromSubjects(log);
  } catch (const std::bad_alloc&) {
    return {};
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

bool IsObjectName(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<std::string> ReadGitEditor(GitRunner& git) {
  std::optional<std::string> editor =
      ReadOneLine(git, ReadUse({"var", "GIT_EDITOR"}));
  if (editor && editor->empty()) return std::nullopt;
  return editor;
}

std::optional<std::string> ReadCommentChar(GitRunner& git) {
  return ReadOneLine(git, ReadUse({"config", "core.commentChar"}));
}

HeadMessageRead::HeadMessageRead(GitRunner& git) {
  try {
    if (!git.Start(HeadMessageUse(), &git_).ok()) git_.reset();
  } catch (const std::bad_alloc&) {
    git_.reset();
  }
}

std::optional<std::string> HeadMessageRead::Take() {
  if (!git_) return std::nullopt;
  while (!git_->Continue(output_)) {
    if (!WaitReady(git_->fd(), POLLIN)) return std::nullopt;
  }
  if (!ReadSucceeded(git_->result(), output_)) return std::nullopt;
  return output_.text();
}

std::optional<GitPathAndHead> ReadGitPathAndHead(GitRunner& git,
                                                 std::string_view name) {
  try {
    // With -q, a HEAD that names no commit (a branch with none yet) makes
    // git exit with status 1 after the path, saying nothing more.
    CollectingSink output;
    const ProcessResult run = git.Run(
        ReadUse({"rev-parse", "--git-path", name, "--verify", "-q", "HEAD"}),
        output, std::chrono::milliseconds(0));
    if (!run.status.ok() || run.signal != 0 || output.cut() ||
        (run.exit_status != 0 && run.exit_status != 1)) {
      return std::nullopt;
    }
    std::string_view text = output.text();
    const size_t end = text.find('\n');
    if (end == 0 || end == std::string_view::npos) return std::nullopt;
    GitPathAndHead read{std::string(text.substr(0, end)), ""};
    text.remove_prefix(end + 1);
    if (run.exit_status == 1) {
      if (!text.empty()) return std::nullopt;
      return read;
    }
    if (!text.ends_with('\n')) return std::nullopt;
    text.remove_suffix(1);
    if (!IsObjectName(text)) return std::nullopt;
    read.head = text;
    return read;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::unique_ptr<RecentScopesRead> RecentScopesRead::Start(GitRunner& git) {
  try {
    std::unique_ptr<StartedProgram> started;
    if (!git.Start(RecentScopesUse(), &started).ok()) return nullptr;
    return std::make_unique<RecentScopesRead>(std::move(started));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::optional<std::vector<std::string>> RecentScopesRead::Continue() {
  if (!git_->Continue(output_)) return std::nullopt;
  if (!ReadSucceeded(git_->result(), output_)) {
    return std::vector<std::string>();
  }
  return ScopesOfLog(output_.text());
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
