#include "commit/pre_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commit/index_lock.h"
#include "support/fake_git.h"
#include "support/text_output.h"

namespace commitform {
namespace {

using testing_util::TextOutput;

// What the fake git does for each run the check may make; each is shell
// code. Every run records its arguments and git settings under its own name
// ("dry-run", "words", "author", "committer", "index", "unmerged").
struct FakeRuns {
  std::string dry_run = "exit 0";
  std::string words = "echo 'no words run expected'; exit 99";
  std::string author = "echo 'A <a@x> 1 +0000'";
  std::string committer = "echo 'C <c@x> 1 +0000'";
  std::string unmerged = "";
};

class PreCheckTest : public testing_util::FakeGitTest {
 protected:
  PreCheckTest() : FakeGitTest("pre_check") {}

  void WriteRuns(const FakeRuns& runs) {
    const std::string d = dir_.path();
    const auto record = [&](const std::string& name) {
      return "printf '%s\\n' \"$@\" > '" + d + "/argv." + name +
             "'; readlink /proc/$$/fd/0 > '" + d + "/stdin." + name +
             "'; env | grep '^GIT_CONFIG' | sort > '" + d + "/env." + name +
             "'; echo >> '" + d + "/runs." + name + "'; ";
    };
    WriteGit(
        "case \"$1 $2\" in\n"
        "  'commit --dry-run') " +
        record("dry-run") + runs.dry_run +
        " ;;\n"
        "  commit*) " +
        record("words") + runs.words +
        " ;;\n"
        "  'var GIT_AUTHOR_IDENT') " +
        record("author") + runs.author +
        " ;;\n"
        "  'var GIT_COMMITTER_IDENT') " +
        record("committer") + runs.committer +
        " ;;\n"
        "  rev-parse*) " +
        record("index") + "echo '" + d +
        "/index' ;;\n"
        "  ls-files*) " +
        record("unmerged") + runs.unmerged +
        " ;;\n"
        "esac");
  }

  GitEnvironment Environment(const std::string& search_path) {
    git_.emplace(search_path,
                 std::vector<std::string>{
                     "PATH=/usr/bin:/bin", "GIT_CONFIG_COUNT=1",
                     "GIT_CONFIG_KEY_0=user.name", "GIT_CONFIG_VALUE_0=U"});
    return {dir_.Path("bin"), &*git_, nullptr, &out_};
  }

  std::optional<GitCommitResult> Check(const std::string& search_path,
                                       bool amend = false, bool sign = false) {
    return CommitCheck(amend, sign, Environment(search_path)).Finish();
  }
  std::optional<GitCommitResult> Check(bool amend = false) {
    return Check(dir_.Path("bin"), amend);
  }

  // How many times the run `name` was made.
  size_t Runs(const std::string& name) const {
    return Recorded("runs." + name).size();
  }

  std::optional<GitRunner> git_;
  TextOutput out_;
};

TEST_F(PreCheckTest, AsksForADryRunWithTheRunsOptions) {
  WriteRuns({.dry_run = "echo 'Changes to be committed:'; exit 0"});
  EXPECT_FALSE(Check(dir_.Path("bin"), true, true).has_value());
  // What git lists for a commit it would make is not shown.
  EXPECT_EQ(out_.text(), "");
  EXPECT_EQ(Recorded("argv.dry-run"),
            "commit\n--dry-run\n--no-verify\n--untracked-files=no\n--amend\n"
            "-S\n");
  EXPECT_EQ(Recorded("stdin.dry-run"), "/dev/null\n");
  // The user's settings first, then the commit's and those that keep the
  // answer plain.
  EXPECT_EQ(Recorded("env.dry-run"),
            "GIT_CONFIG_COUNT=1\n"
            "GIT_CONFIG_KEY_0=user.name\n"
            "GIT_CONFIG_PARAMETERS='commit.cleanup=whitespace' "
            "'i18n.commitEncoding=UTF-8' 'color.status=never' "
            "'status.aheadBehind=false' 'status.submoduleSummary=false'\n"
            "GIT_CONFIG_VALUE_0=U\n");
  // The identity is asked for in the commit's own environment; an amend
  // keeps the amended commit's author, so only the committer is asked for.
  EXPECT_EQ(Recorded("argv.committer"), "var\nGIT_COMMITTER_IDENT\n");
  EXPECT_EQ(Recorded("env.committer"),
            "GIT_CONFIG_COUNT=1\n"
            "GIT_CONFIG_KEY_0=user.name\n"
            "GIT_CONFIG_PARAMETERS='commit.cleanup=whitespace' "
            "'i18n.commitEncoding=UTF-8'\n"
            "GIT_CONFIG_VALUE_0=U\n");
  EXPECT_EQ(Runs("author"), 0u);
  EXPECT_EQ(Recorded("argv.index"),
            "rev-parse\n--path-format=absolute\n--git-path\nindex\n");
  EXPECT_EQ(Runs("unmerged"), 0u);
}

TEST_F(PreCheckTest, ARefusalEndsTheRunAsGitCommitWould) {
  const std::string bin = dir_.Path("bin");
  const std::string relative_bin =
      std::filesystem::relative(bin, std::filesystem::current_path()).string();
  struct Case {
    std::string name;
    std::string dry_run;  // the dry run's body; empty: no git
    mode_t mode;
    std::string search_path;
    std::string failure;  // the failure's text, "" when ok
    int exit_status;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"NothingToCommit",
       "printf '\\nOn branch main\\nnothing to commit\\n\\n'; "
       "echo 'hint: x' >&2; exit 1",
       0755, bin, "", 1, "On branch main\nnothing to commit\n\nhint: x\n"},
      {"NotARepository", "echo 'fatal: not a git repository' >&2; exit 128",
       0755, bin, "", 128, "fatal: not a git repository\n"},
      {"Killed", "echo partial; kill -KILL $$", 0755, bin, "signal: killed",
       128 + 9, ""},
      {"NotFound", "", 0755, bin,
       "exec: \"git\": executable file not found in $PATH", 127, ""},
      {"FoundThroughARelativeEntry", "exit 0", 0755, relative_bin,
       "exec: \"git\": cannot run executable found relative to current "
       "directory",
       126, ""},
      {"NotStartable", "", 0, bin, "fork/exec " + bin + "/git", 126, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.Path("bin/git"));
    if (!c.dry_run.empty()) WriteRuns({.dry_run = c.dry_run});
    if (c.mode == 0) {
      // Executable, but no program the system can start.
      std::ofstream(dir_.Path("bin/git")) << "\x7f"
                                             "ELF";
      chmod(dir_.Path("bin/git").c_str(), 0755);
    }
    out_ = TextOutput();
    std::optional<GitCommitResult> result = Check(c.search_path);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exit_status, c.exit_status);
    EXPECT_EQ(result->status.ok(), c.failure.empty());
    EXPECT_TRUE(result->status.text().starts_with(c.failure))
        << result->status.text();
    EXPECT_EQ(out_.text(), c.shown);
  }
}

// git commit meets what it refuses in one order; the check gives the first
// that applies, with the words of the run that found it.
TEST_F(PreCheckTest, TheFirstRefusalGitCommitMeetsIsTheVerdict) {
  const std::string kNothing = "echo 'nothing to commit'; exit 1";
  const std::string kUnmergedWords =
      "echo 'error: Committing is not possible because you have unmerged "
      "files.' >&2; exit 128";
  const std::string kNoAuthor = "echo 'Author identity unknown' >&2; exit 128";
  const std::string kNoCommitter =
      "echo 'Committer identity unknown' >&2; exit 128";
  struct Case {
    std::string name;
    FakeRuns runs;
    bool amend;
    int exit_status;  // 0: the commit goes on
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"NotARepositoryBeforeAnIdentity",
       {.dry_run = "echo 'fatal: not a git repository' >&2; exit 128",
        .author = kNoAuthor},
       false,
       128,
       "fatal: not a git repository\n"},
      {"UnmergedFilesInGitCommitsWords",
       {.dry_run = kNothing,
        .words = kUnmergedWords,
        .author = kNoAuthor,
        .unmerged = "echo '100644 abc 1\ta'"},
       false,
       128,
       "error: Committing is not possible because you have unmerged "
       "files.\n"},
      {"UnmergedFilesResolvedMeanwhile",
       {.dry_run = kNothing,
        .words = "echo \"fatal: could not read log file '$4'\" >&2; "
                 "exit 128",
        .unmerged = "echo '100644 abc 1\ta'"},
       false,
       1,
       "nothing to commit\n"},
      {"NoAuthorBeforeNothingToCommit",
       {.dry_run = kNothing, .author = kNoAuthor},
       false,
       128,
       "Author identity unknown\n"},
      {"NoCommitterBeforeNothingToCommit",
       {.dry_run = kNothing, .committer = kNoCommitter},
       false,
       128,
       "Committer identity unknown\n"},
      {"AnAmendKeepsItsAuthor", {.author = kNoAuthor}, true, 0, ""},
      {"NoCommitterWhenAmending",
       {.author = kNoAuthor, .committer = kNoCommitter},
       true,
       128,
       "Committer identity unknown\n"},
      {"AnIdentityThatCannotBeToldSaysNothing",
       {.author = "kill -KILL $$"},
       false,
       0,
       ""},
      {"NothingToCommit",
       {.dry_run = kNothing},
       false,
       1,
       "nothing to commit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRuns(c.runs);
    out_ = TextOutput();
    std::optional<GitCommitResult> result = Check(c.amend);
    EXPECT_EQ(result.has_value(), c.exit_status != 0);
    if (result) {
      EXPECT_TRUE(result->status.ok()) << result->status.text();
      EXPECT_EQ(result->exit_status, c.exit_status);
    }
    EXPECT_EQ(out_.text(), c.shown);
  }
}

TEST_F(PreCheckTest,
       UnmergedFilesAreAskedOfAWholeTreeAndACommitThatCannotRecord) {
  WriteRuns({.dry_run = "exit 1",
             .words = "echo unmerged >&2; exit 128",
             .unmerged = "echo '100644 abc 1\ta'"});
  ASSERT_TRUE(Check(true).has_value());
  EXPECT_EQ(Recorded("argv.unmerged"), "ls-files\n--unmerged\n--\n:/\n");
  EXPECT_EQ(Recorded("argv.words"),
            "commit\n--no-verify\n--amend\n-F\n/dev/null/message\n");
}

// A git that stops at the lock another git holds, as git does: it names the
// lock in its words and exits with 128.
std::string StopsAtLock(const std::string& lock) {
  return "if [ -e '" + lock + "' ]; then echo \"fatal: Unable to create '" +
         lock + "': File exists.\" >&2; exit 128; fi; exit 0";
}

TEST_F(PreCheckTest, ALockHeldForAMomentIsWaitedOut) {
  const std::string lock = dir_.Path("index.lock");
  WriteRuns({.dry_run = StopsAtLock(lock)});
  std::ofstream(lock).close();
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::remove(lock);
  });
  EXPECT_FALSE(Check().has_value());
  other.join();
  EXPECT_EQ(out_.text(), "");
  EXPECT_GE(Runs("dry-run"), 2u);
}

TEST_F(PreCheckTest, ALockThatStaysEndsTheRunWithGitsWords) {
  const std::string lock = dir_.Path("index.lock");
  WriteRuns({.dry_run = StopsAtLock(lock)});
  std::ofstream(lock).close();
  const auto start = std::chrono::steady_clock::now();
  std::optional<GitCommitResult> result = Check();
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->exit_status, 128);
  EXPECT_EQ(out_.text(),
            "fatal: Unable to create '" + lock + "': File exists.\n");
  EXPECT_GE(waited, kLockPatience);
  // Not tried in a tight loop.
  EXPECT_LE(Runs("dry-run"), 1 + kLockPatience / kLockPoll);
}

TEST_F(PreCheckTest, OnlyAStopAtTheLockIsTriedAgain) {
  const std::string lock = dir_.Path("index.lock");
  struct Case {
    std::string name;
    std::string dry_run;
  };
  const std::vector<Case> cases = {
      {"AnotherFailure", "echo 'fatal: You have nothing to amend.'; exit 128"},
      {"AnotherLock", "echo \"fatal: Unable to create '" +
                          dir_.Path("other.lock") +
                          "': File exists.\"; exit 128"},
      {"NotGitsStatusForIt",
       "echo \"Unable to create '" + lock + "'\"; exit 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.Path("runs.dry-run"));
    WriteRuns({.dry_run = c.dry_run});
    out_ = TextOutput();
    ASSERT_TRUE(Check().has_value());
    EXPECT_EQ(Runs("dry-run"), 1u);
  }
}

TEST_F(PreCheckTest, RunsBesideTheCallerUntilItsVerdict) {
  WriteRuns({.dry_run = "sleep 0.2; echo 'nothing to commit'; exit 1"});
  CommitCheck check(false, false, Environment(dir_.Path("bin")));
  EXPECT_FALSE(check.Continue());
  EXPECT_GE(check.fd(), 0);
  // Nothing is shown before it is asked for.
  while (!check.Continue()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(check.Refuses());
  EXPECT_EQ(out_.text(), "");
  EXPECT_EQ(check.index_lock(), dir_.Path("index.lock"));
  std::optional<GitCommitResult> result = check.Finish();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->exit_status, 1);
  EXPECT_EQ(out_.text(), "nothing to commit\n");
}

// git ended by force while it holds the index's lock leaves the lock behind.
TEST_F(PreCheckTest, DroppedUnfinishedItLetsGitEnd) {
  WriteRuns({.dry_run = "sleep 0.3; echo > '" + dir_.Path("ended") + "'"});
  {
    CommitCheck check(false, false, Environment(dir_.Path("bin")));
    EXPECT_FALSE(check.Continue());
  }
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("ended")));
}

}  // namespace
}  // namespace commitform
