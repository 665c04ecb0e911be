#include "commit/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace commitform {
namespace {

// Ignores one signal in this process for as long as it lives.
class ScopedIgnore {
 public:
  explicit ScopedIgnore(int signal_number)
      : signal_number_(signal_number),
        saved_(std::signal(signal_number, SIG_IGN)) {}
  ~ScopedIgnore() { std::signal(signal_number_, saved_); }

 private:
  int signal_number_;
  void (*saved_)(int);
};

ProcessResult RunShell(const std::string& script) {
  return RunCollectingOutput("/bin/sh", {"sh", "-c", script});
}

TEST(RunCollectingOutputTest, CollectsBothStreamsInOrderAndTheExitStatus) {
  ProcessResult run = RunShell("echo one; echo two >&2; echo three; exit 3");
  EXPECT_EQ(run.end, ProcessResult::End::kExited);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, "one\ntwo\nthree\n");
  EXPECT_FALSE(run.output_cut);
}

// This program ignores SIGXFSZ for itself; the child must get it back at its
// default action, and every other signal as this process has it (a shell
// cannot undo a signal ignored on entry, so `kill` shows the disposition).
TEST(RunCollectingOutputTest, ChildGetsFileSizeSignalAtDefaultOnly) {
  struct {
    int signal_number;
    const char* name;
    ProcessResult::End end;
  } cases[] = {
      {SIGXFSZ, "XFSZ", ProcessResult::End::kSignaled},
      {SIGHUP, "HUP", ProcessResult::End::kExited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedIgnore ignore(c.signal_number);
    ProcessResult run =
        RunShell(std::string("kill -") + c.name + " $$; echo survived");
    EXPECT_EQ(run.end, c.end);
    if (c.end == ProcessResult::End::kSignaled) {
      EXPECT_EQ(run.status, c.signal_number);
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.output, "survived\n");
    }
  }
}

TEST(RunCollectingOutputTest, ProgramThatCannotStartIsNotStarted) {
  ProcessResult run =
      RunCollectingOutput("/nonexistent/git", {"git", "commit"});
  EXPECT_EQ(run.end, ProcessResult::End::kNotStarted);
  EXPECT_EQ(run.status, ENOENT);
}

}  // namespace
}  // namespace commitform
