#include "commit/pre_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_git.h"

namespace commitform {
namespace {

class TextOutput : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text_.append(part);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Runs of a fake git that records its arguments, its standard input and the
// settings in its environment, then does what the test asks.
class PreCheckTest : public testing_util::FakeGitTest {
 protected:
  PreCheckTest() : FakeGitTest("pre_check") {}

  std::optional<GitCommitResult> Check(const std::string& search_path,
                                       bool amend = false, bool sign = false) {
    GitRunner git(search_path,
                  {"PATH=/usr/bin:/bin", "GIT_CONFIG_COUNT=1",
                   "GIT_CONFIG_KEY_0=user.name", "GIT_CONFIG_VALUE_0=U"});
    GitEnvironment env = {dir_.Path("bin"), &git, nullptr, &out_};
    return CommitCheck(amend, sign, env).Finish();
  }

  TextOutput out_;
};

TEST_F(PreCheckTest, AsksForADryRunWithTheRunsOptions) {
  WriteGit("echo 'Changes to be committed:'; exit 0");
  EXPECT_FALSE(Check(dir_.Path("bin"), true, true).has_value());
  // What git lists for a commit it would make is not shown.
  EXPECT_EQ(out_.text(), "");
  EXPECT_EQ(Recorded("argv"),
            "commit\n--dry-run\n--no-verify\n--untracked-files=no\n--amend\n"
            "-S\n");
  EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
  // The user's settings first, then the commit's and those that keep the
  // answer plain.
  EXPECT_EQ(Recorded("env"),
            "GIT_CONFIG_COUNT=1\n"
            "GIT_CONFIG_KEY_0=user.name\n"
            "GIT_CONFIG_PARAMETERS='commit.cleanup=whitespace' "
            "'i18n.commitEncoding=UTF-8' 'color.status=never' "
            "'status.aheadBehind=false' 'status.submoduleSummary=false'\n"
            "GIT_CONFIG_VALUE_0=U\n");
}

TEST_F(PreCheckTest, ARefusalEndsTheRunAsGitCommitWould) {
  const std::string bin = dir_.Path("bin");
  const std::string relative_bin =
      std::filesystem::relative(bin, std::filesystem::current_path()).string();
  struct Case {
    std::string name;
    std::string git;  // the script's body; empty: no git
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
    if (!c.git.empty()) WriteGit(c.git, c.mode);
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

}  // namespace
}  // namespace commitform
