#include "commit/git_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_git.h"

namespace commitform {
namespace {

struct ScopesCase {
  std::string name;
  std::string log;
  std::vector<std::string> scopes;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name instead
// of dumping its bytes.
void PrintTo(const ScopesCase& c, std::ostream* os) { *os << c.name; }

class ScopesFromSubjectsTest : public testing::TestWithParam<ScopesCase> {};

// Many scopes used once each, newest first, between two uses of "top":
// enough of them that a sort that is not stable reorders them.
ScopesCase ManyEquallyUsed() {
  // Starts with one use of "top"; the line added after the loop makes it two. With s0 to s63 used
  // once each, the expected order is top, s0, s1 and so on up to s63.
  ScopesCase c{
      "ManyEquallyUsedKeepTheMostRecentFirst", "fix(top): t\n", {"top"}};
  for (int i = 0; i < 64; ++i) {
    const std::string scope = "s" + std::to_string(i);
    c.log += "feat(" + scope + "): x\n";
    c.scopes.push_back(scope);
  }
  c.log += "fix(top): t\n";
  return c;
}

TEST_P(ScopesFromSubjectsTest, Scopes) {
  EXPECT_EQ(ScopesFromSubjects(GetParam().log), GetParam().scopes);
}

// In MostUsedFirstThenMostRecent, c has three uses and a has two, while b and d have one each, so
// b leads d because its line is earlier. In ScopeEndsAtTheFirstCloseSoFollowed, the first ")" of
// "fix(a(b)): c" is followed by another ")", so the scope runs on to the second and is "a(b)". A
// colon must end the line or be followed by a space: "feat(x):" counts, "fix(x):y" does not.
INSTANTIATE_TEST_SUITE_P(
    Logs, ScopesFromSubjectsTest,
    testing::Values(
        ScopesCase{"NoHistory", "", {}},
        ScopesCase{"MostUsedFirstThenMostRecent",
                   "fix(b): 1\nfeat(a): 2\nfeat(c): 3\ndocs(a): 4\n"
                   "chore(c): 5\nfix(d): 6\nfix(c): 7\n",
                   {"c", "a", "b", "d"}},
        ScopesCase{"ChineseAndOtherNames",
                   "修复(登录): 超时\nbuild(deps): bump\nfeat(登录): 注册\n"
                   "feat(api)!: drop v1\nfeat(x):\n",
                   {"登录", "deps", "api", "x"}},
        ScopesCase{
            "LastLineWithoutLineFeed", "fix(a): b\nfix(c): d", {"a", "c"}},
        ScopesCase{"ScopeEndsAtTheFirstCloseSoFollowed",
                   "fix(a(b)): c\nfix(x)y): z\nfix(s): f(): g\n",
                   {"a(b)", "x)y", "s"}},
        ScopesCase{"TrimmedAndCaseKept",
                   "fix( ui ): a\nfix(ui): b\nfix(UI): c\n",
                   {"ui", "UI"}},
        ScopesCase{"NotOfTheForm",
                   "Merge branch 'a(b)': x\n(x): y\nfix(x) y\nfix(x):y\n"
                   "fix x(y): z\nfix:(y): z\n\n",
                   {}},
        ScopesCase{
            "EmptyOrUnprintableScopesLeftOut",
            "fix(): a\nfix( \xe3\x80\x80): b\nfix(a\x01z): c\n"
            "fix(a\tz): d\nfix(\xff): e\nfix(a\xc2\x90z): f\nfix(ok): g\n",
            {"ok"}},
        ManyEquallyUsed()),
    [](const testing::TestParamInfo<ScopesCase>& info) {
      // The name becomes part of the test's name, so it must be unique within the suite and hold
      // only letters, digits and underscores.
      return info.param.name;
    });

// Runs of a fake git that records what it was given, then does what the
// test asks.
class GitReadTest : public testing_util::FakeGitTest {
 protected:
  GitReadTest() : FakeGitTest("git_read") {}

  // git looked for on `search_path`, with no settings of the user's.
  static GitRunner Git(const std::string& search_path) {
    return GitRunner(search_path, {"PATH=/usr/bin:/bin"});
  }
};

// The settings every read of the log is run with, as the fake git records
// them.
constexpr std::string_view kQuietLogSettings =
    "GIT_CONFIG_PARAMETERS='core.warnAmbiguousRefs=false' "
    "'log.showSignature=false'\n";

// Writes what `call` writes to this process's standard output and standard
// error to a file, and returns it.
std::string OwnOutputOf(const std::function<void()>& call,
                        const std::string& path) {
  // Truncating lets a test use the same path for several calls without seeing earlier output.
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  // Text still buffered from before the call would otherwise be flushed into the file and be taken
  // for the call's output.
  fflush(stdout);
  // Redirecting the descriptors rather than the streams also catches what a child process writes
  // to an inherited standard output or error.
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  call();
  // Must come before the descriptors are restored, or output the call left buffered would miss the
  // file.
  fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  close(file);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The recent scopes as the program reads them, beside the caller: none
// when git cannot be started.
std::vector<std::string> RecentScopesOf(GitRunner& git) {
  std::unique_ptr<RecentScopesRead> read = RecentScopesRead::Start(git);
  if (read == nullptr) return {};
  std::optional<std::vector<std::string>> scopes;
  while (!(scopes = read->Continue())) {
    pollfd ready = {read->fd(), POLLIN, 0};
    if (poll(&ready, 1, 10000) != 1) return {"(no end)"};
  }
  return *scopes;
}

// Only git's standard output is read: what the environment has it trace, and
// its warnings, go to its standard error and stay out of the answers.
TEST_F(GitReadTest, HeadMessageIsReadFromStandardOutputAlone) {
  WriteGit(
      "echo '12:00:00.000 trace: git log' >&2\n"
      "echo 'warning: z is deprecated' >&2\n"
      "printf 'feat(x): y\\n\\nbody\\n'");
  std::optional<std::string> head;
  const std::string shown = OwnOutputOf(
      [&] {
        GitRunner git = Git(dir_.Path("bin"));
        head = HeadMessageRead(git).Take();
      },
      dir_.Path("shown"));
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(*head, "feat(x): y\n\nbody\n");
  EXPECT_EQ(shown, "");
  EXPECT_EQ(Recorded("argv"),
            "--no-pager\nlog\n-n\n1\n--no-color\n"
            "--encoding=UTF-8\n--pretty=format:%B\nHEAD\n--\n");
  EXPECT_EQ(Recorded("env"), kQuietLogSettings);
  EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
}

TEST_F(GitReadTest, RecentScopesAreReadQuietlyFromTheLog) {
  WriteGit(
      "echo 'warning: fix(c): z' >&2\nprintf 'fix(a): 1\\nfeat(b): 2\\n"
      "fix(b): 3\\nMerge x\\n'");
  std::vector<std::string> scopes;
  const std::string shown = OwnOutputOf(
      [&] {
        GitRunner git = Git(dir_.Path("bin"));
        scopes = RecentScopesOf(git);
      },
      dir_.Path("shown"));
  EXPECT_EQ(scopes, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(shown, "");
  EXPECT_EQ(Recorded("argv"),
            "--no-pager\nlog\n-n\n1000\n--no-color\n"
            "--encoding=UTF-8\n--format=%s\nHEAD\n--\n");
  EXPECT_EQ(Recorded("env"), kQuietLogSettings);
  EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
}

// The read beside the caller takes what git writes as it comes, through the
// descriptor the caller waits for; a failed run reads as no scopes.
TEST_F(GitReadTest, RecentScopesAreReadBesideTheCaller) {
  const std::string log = "printf 'fix(a): 1\\nfeat(b): 2\\n'; sleep 0.1; ";
  for (const auto& [ending, want] :
       {std::pair{"printf 'fix(b): 3\\n'", std::vector<std::string>{"b", "a"}},
        std::pair{"exit 1", std::vector<std::string>{}}}) {
    WriteGit(log + ending);
    GitRunner git = Git(dir_.Path("bin"));
    std::unique_ptr<RecentScopesRead> read = RecentScopesRead::Start(git);
    ASSERT_NE(read, nullptr);
    std::optional<std::vector<std::string>> scopes;
    while (!(scopes = read->Continue())) {
      pollfd ready = {read->fd(), POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, -1), 1);
    }
    EXPECT_EQ(*scopes, want) << ending;
    EXPECT_EQ(Recorded("argv"),
              "--no-pager\nlog\n-n\n1000\n--no-color\n"
              "--encoding=UTF-8\n--format=%s\nHEAD\n--\n");
    EXPECT_EQ(Recorded("env"), kQuietLogSettings);
  }
  WriteGit("");
  GitRunner nowhere = Git(dir_.Path("nowhere"));
  EXPECT_EQ(RecentScopesRead::Start(nowhere), nullptr);
}

// The record's place and HEAD in one run: a branch with no commit yet is
// git's status 1 after the path alone; anything else git might say reads
// as nothing.
TEST_F(GitReadTest, GitPathAndHeadInOneRun) {
  const std::string hash = "0123456789abcdef0123456789abcdef01234567";
  struct Case {
    std::string name;
    std::string git;
    std::optional<GitPathAndHead> read;
  };
  const std::vector<Case> cases = {
      {"Commit", "echo 'warning: x' >&2; printf '/r/.git/N\\n" + hash + "\\n'",
       GitPathAndHead{"/r/.git/N", hash}},
      {"Sha256", "printf '/r/.git/N\\n" + std::string(64, 'e') + "\\n'",
       GitPathAndHead{"/r/.git/N", std::string(64, 'e')}},
      {"Unborn", "printf '/r/.git/N\\n'; exit 1",
       GitPathAndHead{"/r/.git/N", ""}},
      {"PathAloneYetStatus0", "printf '/r/.git/N\\n'", std::nullopt},
      {"MoreAfterThePathWithStatus1",
       "printf '/r/.git/N\\n" + hash + "\\n'; exit 1", std::nullopt},
      {"NotARepository", "echo 'fatal: not a git repository' >&2; exit 128",
       std::nullopt},
      {"NotAnObjectName", "printf '/r/.git/N\\nHEAD\\n'", std::nullopt},
      {"HeadWithoutLineFeed", "printf '/r/.git/N\\n" + hash + "'",
       std::nullopt},
      {"NoPath", "printf '\\n" + hash + "\\n'", std::nullopt},
      {"Killed", "printf '/r/.git/N\\n'; kill -KILL $$", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGit(c.git);
    GitRunner git = Git(dir_.Path("bin"));
    const std::optional<GitPathAndHead> read = ReadGitPathAndHead(git, "N");
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
      EXPECT_EQ(read->path, c.read->path);
      EXPECT_EQ(read->head, c.read->head);
    }
    EXPECT_EQ(Recorded("argv"),
              "--no-pager\nrev-parse\n--git-path\nN\n"
              "--verify\n-q\nHEAD\n");
    EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
  }
}

// The editor is git's to name: the command it prints, as it prints it but
// for the line feed after it; none when git names none or fails.
TEST_F(GitReadTest, TheEditorIsTheOneGitNames) {
  const std::pair<std::string, std::optional<std::string>> kCases[] = {
      {"printf 'code --wait\\n'", "code --wait"},
      {"printf \"vi -c 'set tw=72'\\n\"", "vi -c 'set tw=72'"},
      {"printf '\\n'", std::nullopt},
      {"printf 'vi'", std::nullopt},
      {"printf 'vi\\n'; exit 1", std::nullopt},
  };
  for (const auto& [body, editor] : kCases) {
    WriteGit(body);
    GitRunner git = Git(dir_.Path("bin"));
    EXPECT_EQ(ReadGitEditor(git), editor) << body;
    EXPECT_EQ(Recorded("argv"), "--no-pager\nvar\nGIT_EDITOR\n");
    EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
  }
}

// Every way a read can fail reads as nothing, whatever git printed.
TEST_F(GitReadTest, FailuresReadAsNothing) {
  // What a working git prints, for either read.
  const std::string object = "printf '1767225600\\nfix(a): b\\n'";
  const std::string bin = dir_.Path("bin");
  const std::string relative_bin =
      std::filesystem::relative(bin, std::filesystem::current_path()).string();
  struct FailureCase {
    std::string name;
    std::string git;  // the script's body; empty: no git
    mode_t mode;
    std::string search_path;
  };
  const std::vector<FailureCase> cases = {
      {"NoCommitYet",
       "echo 'fatal: Not a valid object name HEAD' >&2; exit 128", 0755, bin},
      {"ExitStatusAfterOutput", object + "; exit 1", 0755, bin},
      {"Killed", object + "; kill -KILL $$", 0755, bin},
      {"NotExecutable", object, 0644, bin},
      {"NotFound", "", 0755, bin},
      {"EmptySearchPath", object, 0755, ""},
      {"FoundThroughARelativeEntry", object, 0755, relative_bin},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.Path("bin/git"));
    if (!c.git.empty()) WriteGit(c.git, c.mode);
    std::optional<std::string> head;
    std::vector<std::string> scopes = {"unset"};
    const std::string shown = OwnOutputOf(
        [&] {
          GitRunner git = Git(c.search_path);
          head = HeadMessageRead(git).Take();
          scopes = RecentScopesOf(git);
        },
        dir_.Path("shown"));
    EXPECT_FALSE(head.has_value()) << *head;
    EXPECT_EQ(scopes, std::vector<std::string>{});
    EXPECT_EQ(shown, "");
  }
}

}  // namespace
}  // namespace commitform
