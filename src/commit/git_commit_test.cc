#include "commit/git_commit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace commitform {
namespace {

// Records, with each piece written, whether a message file was still in the
// temporary directory at that moment. Once the text written holds `cue`, it
// creates the file `cue_file`, so that a fake git can tell it was shown.
class WatchingOutput : public Output {
 public:
  explicit WatchingOutput(std::string dir) : dir_(std::move(dir)) {}
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("git_commit_")) {
        file_seen_ = true;
      }
    }
    for (std::string_view part : parts) text_.append(part);
    if (!cue_.empty() && text_.find(cue_) != std::string::npos) {
      std::ofstream(cue_file_).flush();
    }
  }
  void CueFile(std::string cue, std::string file) {
    cue_ = std::move(cue);
    cue_file_ = std::move(file);
  }
  const std::string& text() const { return text_; }
  bool file_seen() const { return file_seen_; }
  void Clear() {
    text_.clear();
    file_seen_ = false;
  }

 private:
  std::string dir_;
  std::string text_;
  bool file_seen_ = false;
  std::string cue_;
  std::string cue_file_;
};

class GitCommitTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directory(dir_.Path("tmp"));
    std::filesystem::create_directory(dir_.Path("bin"));
  }

  // Installs bin/git, an executable file that holds `content`.
  void WriteGit(const std::string& content) {
    const std::string git = dir_.Path("bin/git");
    std::ofstream(git) << content;
    ASSERT_EQ(chmod(git.c_str(), 0755), 0);
  }

  GitCommitResult Commit(const std::string& search_path,
                         const std::string& temp_dir, bool terminal = false) {
    GitRunner git(search_path, ProcessEnvironment());
    GitEnvironment env = {temp_dir, &git,
                          [] { return std::optional<uint32_t>(1); }, &out_,
                          terminal};
    GitCommitResult result = GitCommit("feat(x): y\n\n", false, false, env);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path("tmp")))
        << "a message file was left behind";
    return result;
  }

  testing_util::TempDir dir_{"git_commit"};
  WatchingOutput out_{dir_.Path("tmp")};
};

// A reader of the output that has gone ends the process on the write of the
// report, so the file must be gone by then.
TEST_F(GitCommitTest, MessageFileIsRemovedBeforeTheReportIsWritten) {
  WriteGit("#!/bin/sh\ncat \"$3\"; exit 1\n");
  GitCommitResult result = Commit(dir_.Path("bin"), dir_.Path("tmp"));
  EXPECT_TRUE(result.status.ok()) << result.status.text();
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(out_.text(), "feat(x): y\n");
  EXPECT_FALSE(out_.file_seen());
}

TEST_F(GitCommitTest, ExitStatusTellsHowTheRunEnded) {
  const std::string bin = dir_.Path("bin");
  const std::string git = dir_.Path("bin/git");
  struct {
    const char* label;
    const char* git;  // its content; nullptr: no git installed
    std::string search_path;
    std::string temp_dir;
    std::string report;
    std::string failure;  // empty: none
    int exit_status;
    bool terminal = false;
  } cases[] = {
      {"recorded", "#!/bin/sh\necho done\n", bin, "tmp", "done\n", "", 0},
      {"refused", "#!/bin/sh\necho no; exit 3\n", bin, "tmp", "no\n", "", 3},
      {"ended by a signal", "#!/bin/sh\necho lost; kill -TERM $$\n", bin, "tmp",
       "", "signal: terminated", 128 + SIGTERM},
      {"not found", nullptr, bin, "tmp", "",
       "exec: \"git\": executable file not found in $PATH", 127},
      {"found only relative to the working directory", "#!/bin/sh\n",
       std::filesystem::relative(bin).string(), "tmp", "",
       "exec: \"git\": cannot run executable found relative to current "
       "directory",
       126},
      {"not a program", "no program\n", bin, "tmp", "",
       "fork/exec " + git + ": exec format error", 126},
      {"message file not created", "#!/bin/sh\n", bin, "none", "",
       "open " + dir_.Path("none/git_commit_1") + ": no such file or directory",
       125},
      // At a terminal what was shown stays when a signal ends git, and gets
      // a line of its own.
      {"recorded, at a terminal", "#!/bin/sh\necho ' done '\n", bin, "tmp",
       "done\n", "", 0, true},
      {"refused, at a terminal", "#!/bin/sh\nexit 3\n", bin, "tmp", "\n", "", 3,
       true},
      {"ended by a signal, at a terminal",
       "#!/bin/sh\necho lost; kill -TERM $$\n", bin, "tmp", "lost\n",
       "signal: terminated", 128 + SIGTERM, true},
      {"ended by a signal before it wrote, at a terminal",
       "#!/bin/sh\necho; kill -TERM $$\n", bin, "tmp", "", "signal: terminated",
       128 + SIGTERM, true},
      {"not found, at a terminal", nullptr, bin, "tmp", "",
       "exec: \"git\": executable file not found in $PATH", 127, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(git);
    if (c.git != nullptr) WriteGit(c.git);
    out_.Clear();
    GitCommitResult result =
        Commit(c.search_path, dir_.Path(c.temp_dir), c.terminal);
    EXPECT_EQ(result.status.ok() ? "" : result.status.text(), c.failure);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(out_.text(), c.report);
  }
}

// At a terminal git's first line is shown while git still runs; elsewhere
// the report waits for git's end. The fake git looks for the shown line
// only once the runner has taken the line and read on: the filler it then
// writes is more than a pipe holds, so its write ends only after at least
// two more reads.
TEST_F(GitCommitTest, AtATerminalTheReportIsShownAsGitWritesIt) {
  const std::string shown = dir_.Path("shown");
  const std::string filler(200000, '0');
  WriteGit("#!/bin/sh\necho first\nprintf '%0" + std::to_string(filler.size()) +
           "d\\n' 0\n[ -e '" + shown +
           "' ] && echo shown || echo 'not shown'\n");
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    std::filesystem::remove(shown);
    out_.Clear();
    out_.CueFile("first", shown);
    GitCommitResult result =
        Commit(dir_.Path("bin"), dir_.Path("tmp"), terminal);
    EXPECT_TRUE(result.status.ok()) << result.status.text();
    const std::string head = "first\n" + filler + "\n";
    EXPECT_TRUE(out_.text().starts_with(head)) << "the report was changed";
    EXPECT_EQ(out_.text().substr(std::min(head.size(), out_.text().size())),
              terminal ? "shown\n" : "not shown\n");
  }
}

// git no longer needs the message file once it has exited, though a child
// of it may hold its output for longer.
TEST_F(GitCommitTest, MessageFileGoesWhenGitExits) {
  WriteGit(
      "#!/bin/sh\n(sleep 0.5; [ -e \"$3\" ] && echo 'file kept' || "
      "echo 'file gone') &\nexit 2\n");
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    out_.Clear();
    GitCommitResult result =
        Commit(dir_.Path("bin"), dir_.Path("tmp"), terminal);
    EXPECT_TRUE(result.status.ok()) << result.status.text();
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(out_.text(), "file gone\n");
  }
}

TEST(GitArgumentsTest, FlagsInOrder) {
  using Args = std::vector<std::string>;
  const std::string path = "/tmp/git_commit_1";
  EXPECT_EQ(GitArguments(false, false, path), (Args{"commit", "-F", path}));
  EXPECT_EQ(GitArguments(true, false, path),
            (Args{"commit", "--amend", "-F", path}));
  EXPECT_EQ(GitArguments(false, true, path),
            (Args{"commit", "-S", "-F", path}));
  EXPECT_EQ(GitArguments(true, true, path),
            (Args{"commit", "--amend", "-S", "-F", path}));
}

}  // namespace
}  // namespace commitform
