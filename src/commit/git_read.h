#ifndef COMMITFORM_COMMIT_GIT_READ_H_
#define COMMITFORM_COMMIT_GIT_READ_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commit/git_runner.h"
#include "commit/process.h"

namespace commitform {

// Read-only runs of git that help the user answer: what they read is never
// shown as it comes, and a run that fails in any way (no commit yet, not a
// repository, git not found or refused by the search rules of the commit's
// git, not started, killed, a non-zero exit status, memory running out)
// reads as nothing. Each is one run of git by `git`, with standard input on
// /dev/null, only its standard output read (warnings and traces that the
// environment asks for go to its standard error, which is dropped), and
// waited for. Settings of each read keep user configuration from changing
// what is read.

// The message of HEAD as recorded, but in UTF-8 whatever encoding it was
// recorded in: started now and taken later, so that it runs beside the
// other reads before the first question instead of after them.
class HeadMessageRead {
 public:
  explicit HeadMessageRead(GitRunner& git);
  // Waits for git; the message, nullopt when the read failed.
  std::optional<std::string> Take();

 private:
  std::unique_ptr<StartedProgram> git_;  // none where git cannot be started
  CollectingSink output_;
};

// The editor git starts on a commit message, as `git var GIT_EDITOR` names
// it (from GIT_EDITOR, core.editor, VISUAL or EDITOR, in that order, else
// git's own default): a command for the shell, without the line feed after
// it. nullopt when git names none.
std::optional<std::string> ReadGitEditor(GitRunner& git);

// Whether `text` is an object name as git prints one: 40 (SHA-1) or 64
// (SHA-256) lower-case hexadecimal digits.
bool IsObjectName(std::string_view text);

// The path of `name` in the repository's git directory, as git names it
// (git rev-parse --git-path, so that a linked worktree gets its own), and
// HEAD's object name, "" on a branch with no commit yet. One run of git.
// The path may be relative to the working directory: it is not made
// absolute, since git makes an absolute one by resolving symbolic links,
// also a link in place of `name` itself, whose target would then be
// written and removed in its place.
struct GitPathAndHead {
  std::string path;
  std::string head;
};
std::optional<GitPathAndHead> ReadGitPathAndHead(GitRunner& git,
                                                 std::string_view name);

// core.commentChar, the text that starts git's comment lines, as
// configured, without its line feed; nullopt when it is not set.
std::optional<std::string> ReadCommentChar(GitRunner& git);

// The scopes used by the last 1000 commits reachable from HEAD, read beside
// the caller, who waits for fd() with whatever else it waits for. Dropped
// before it is done, the read is ended, without waiting for it.
class RecentScopesRead {
 public:
  // nullptr where git cannot be found or started: there are no scopes then.
  static std::unique_ptr<RecentScopesRead> Start(GitRunner& git);

  // Readable when Continue() has something to take.
  int fd() const { return git_->fd(); }
  // Takes what git has written so far, without waiting; nullopt until git
  // has finished, then the scopes as ScopesFromSubjects gives them: empty
  // when there are none or the read failed.
  std::optional<std::vector<std::string>> Continue();

  explicit RecentScopesRead(std::unique_ptr<StartedProgram> git)
      : git_(std::move(git)) {}

 private:
  std::unique_ptr<StartedProgram> git_;
  CollectingSink output_;
};

// The scopes of subject lines, one line each, of the form
// "<name>(<scope>): ..." or "<name>(<scope>)!: ..." (where <name> is not
// empty and holds no white space, parentheses or colon, and the scope ends
// at the first ")" so followed): the scopes trimmed, without the empty ones
// and those with bytes that are not printable UTF-8, each once, the most
// used first and, among the equally used, the one used in the earliest line
// first (git lists the most recent commit first).
std::vector<std::string> ScopesFromSubjects(std::string_view log);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_READ_H_
