#include "commit/git_runner.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/system_call.h"
#include "support/fake_git.h"

namespace commitform {
namespace {

using std::chrono::milliseconds;

constexpr GitSetting kSettings[] = {{"a.b", "1"}, {"c.d", "x y"}};

class GitRunnerTest : public testing_util::FakeGitTest {
 protected:
  GitRunnerTest() : FakeGitTest("git_runner") {}

  // A use that writes to both streams.
  static GitUse Use(bool output_only) {
    return {{"log", "--format=%s", "a b"},
            {std::begin(kSettings), std::end(kSettings)},
            output_only};
  }
};

// The argument list is the use's, after "git"; its settings come through
// the environment, beside the user's own; standard error joins the output
// unless only the output is wanted.
TEST_F(GitRunnerTest, RunsTheUseAsDescribed) {
  WriteGit("echo out; echo err >&2; exit 3");
  GitRunner git(dir_.Path("bin"),
                {"PATH=/usr/bin:/bin", "GIT_CONFIG_COUNT=1",
                 "GIT_CONFIG_KEY_0=user.name", "GIT_CONFIG_VALUE_0=U"});
  for (bool output_only : {false, true}) {
    SCOPED_TRACE(output_only ? "output only" : "both streams");
    CollectingSink sink;
    const ProcessResult run = git.Run(Use(output_only), sink, milliseconds(0));
    EXPECT_TRUE(run.status.ok()) << run.status.text();
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(sink.text(), output_only ? "out\n" : "out\nerr\n");
    EXPECT_EQ(Recorded("argv"), "log\n--format=%s\na b\n");
    EXPECT_EQ(Recorded("stdin"), "/dev/null\n");
    EXPECT_EQ(Recorded("env"),
              "GIT_CONFIG_COUNT=1\n"
              "GIT_CONFIG_KEY_0=user.name\n"
              "GIT_CONFIG_PARAMETERS='a.b=1' 'c.d=x y'\n"
              "GIT_CONFIG_VALUE_0=U\n");
  }
}

// git is looked for once: a git that turns up later earlier on the search
// path is not taken, nor one that turns up after none was found.
TEST_F(GitRunnerTest, LooksForGitOnce) {
  std::filesystem::create_directory(dir_.Path("early"));
  WriteGit("echo first");
  GitRunner git(dir_.Path("early") + ":" + dir_.Path("bin"),
                {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(git.Read(Use(true)), "first\n");
  std::filesystem::copy_file(dir_.Path("bin/git"), dir_.Path("early/git"));
  std::ofstream(dir_.Path("early/git"), std::ios::app) << "echo early\n";
  std::ofstream(dir_.Path("bin/git"), std::ios::app) << "echo again\n";
  EXPECT_EQ(git.Read(Use(true)), "first\nagain\n");

  GitRunner none(dir_.Path("nowhere") + ":", {"PATH=/usr/bin:/bin"});
  CollectingSink sink;
  EXPECT_EQ(none.Run(Use(true), sink, milliseconds(0)).status.kind(),
            Status::Kind::kNotFound);
  std::filesystem::create_directory(dir_.Path("nowhere"));
  std::filesystem::copy_file(dir_.Path("bin/git"), dir_.Path("nowhere/git"));
  const ProcessResult again = none.Run(Use(true), sink, milliseconds(0));
  EXPECT_EQ(again.status.kind(), Status::Kind::kNotFound);
  EXPECT_EQ(again.status.text(),
            "exec: \"git\": executable file not found in $PATH");
  std::unique_ptr<StartedProgram> started;
  EXPECT_EQ(none.Start(Use(true), &started).kind(), Status::Kind::kNotFound);
}

// A read gives git's output only when git exited with status 0.
TEST_F(GitRunnerTest, ReadGivesTheOutputOfASuccessOnly) {
  GitRunner git(dir_.Path("bin"), {"PATH=/usr/bin:/bin"});
  WriteGit("echo out; echo warning >&2");
  EXPECT_EQ(git.Read(Use(true)), "out\n");
  WriteGit("echo out; exit 1");
  EXPECT_EQ(git.Read(Use(true)), std::nullopt);
  WriteGit("echo out; kill -KILL $$");
  EXPECT_EQ(git.Read(Use(true)), std::nullopt);
}

// Started beside the caller, the run is the same, and ends the same way.
TEST_F(GitRunnerTest, StartsTheSameRunBesideTheCaller) {
  WriteGit("echo out; echo err >&2; exit 4");
  GitRunner git(dir_.Path("bin"), {"PATH=/usr/bin:/bin"});
  std::unique_ptr<StartedProgram> started;
  ASSERT_TRUE(git.Start(Use(true), &started).ok());
  CollectingSink sink;
  while (!started->Continue(sink))
    ASSERT_TRUE(WaitReady(started->fd(), POLLIN));
  EXPECT_EQ(started->result().exit_status, 4);
  EXPECT_EQ(sink.text(), "out\n");
  EXPECT_EQ(Recorded("argv"), "log\n--format=%s\na b\n");
  EXPECT_FALSE(ReadSucceeded(started->result(), sink));
}

}  // namespace
}  // namespace commitform
