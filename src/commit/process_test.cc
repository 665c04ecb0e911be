#include "commit/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace commitform {
namespace {

using std::chrono::milliseconds;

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

// Leaves this process `spare` descriptors above those it has open, for as
// long as it lives.
class ScopedDescriptorLimit {
 public:
  explicit ScopedDescriptorLimit(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int lowest_free = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest_free);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free + spare);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~ScopedDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_;
};

// A run of a shell script whose output is collected.
struct ShellRun {
  ProcessResult result;
  std::string output;
  std::string output_at_exit;  // what had been read when the exit was seen
  int exits_seen = 0;
  double seconds = 0;
};

ShellRun RunShell(const std::string& script,
                  milliseconds read_after_exit = milliseconds(60000)) {
  ShellRun run;
  CollectingSink sink;
  auto start = std::chrono::steady_clock::now();
  run.result =
      RunProgram("/bin/sh", {"sh", "-c", script}, sink, read_after_exit, [&] {
        run.output_at_exit = sink.text();
        ++run.exits_seen;
      });
  run.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  run.output = sink.text();
  return run;
}

TEST(RunProgramTest, CollectsBothStreamsInOrderAndTheExitStatus) {
  ShellRun run = RunShell("echo one; echo two >&2; echo three; exit 3");
  EXPECT_TRUE(run.result.status.ok()) << run.result.status.text();
  EXPECT_EQ(run.result.exit_status, 3);
  EXPECT_EQ(run.result.signal, 0);
  EXPECT_EQ(run.output, "one\ntwo\nthree\n");
  EXPECT_EQ(run.exits_seen, 1);
}

// This program ignores SIGXFSZ for itself; the child must get it back at its
// default action, and every other signal as this process has it (a shell
// cannot undo a signal ignored on entry, so `kill` shows the disposition).
TEST(RunProgramTest, ChildGetsFileSizeSignalAtDefaultOnly) {
  struct {
    int signal_number;
    const char* name;
    bool ends_it;
  } cases[] = {
      {SIGXFSZ, "XFSZ", true},
      {SIGHUP, "HUP", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedIgnore ignore(c.signal_number);
    ShellRun run =
        RunShell(std::string("kill -") + c.name + " $$; echo survived");
    EXPECT_TRUE(run.result.status.ok()) << run.result.status.text();
    if (c.ends_it) {
      EXPECT_EQ(run.result.signal, c.signal_number);
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.result.signal, 0);
      EXPECT_EQ(run.output, "survived\n");
    }
  }
}

// Signals held back here, as the line editor holds some while it reads the
// repository for a completion, are not held back in the child.
TEST(RunProgramTest, ChildStartsWithNoSignalBlocked) {
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGCONT);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGWINCH);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &held, &previous), 0);
  // Not through a shell, which may unblock signals for itself.
  CollectingSink sink;
  ProcessResult result =
      RunProgram("/bin/grep", {"grep", "^SigBlk:", "/proc/self/status"}, sink,
                 milliseconds(60000));
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  EXPECT_TRUE(result.status.ok()) << result.status.text();
  if (result.exit_status != 0) GTEST_SKIP() << "no /proc/self/status";
  EXPECT_EQ(sink.text(), "SigBlk:\t0000000000000000\n");
}

TEST(RunProgramTest, ProgramThatCannotStartIsNotStarted) {
  CollectingSink sink;
  int exits_seen = 0;
  ProcessResult result = RunProgram("/nonexistent/git", {"git", "commit"}, sink,
                                    milliseconds(0), [&] { ++exits_seen; });
  EXPECT_EQ(result.status.kind(), Status::Kind::kCannotRun);
  EXPECT_EQ(result.status.text(),
            "fork/exec /nonexistent/git: no such file or directory");
  EXPECT_EQ(exits_seen, 0);
}

// Without descriptors for /dev/null or the pipe the program is not started,
// and the failure is this process's own, not one of starting the program.
TEST(RunProgramTest, OwnDescriptorsRunningOutIsNotAFailureToStart) {
  for (int spare : {0, 1, 2}) {
    SCOPED_TRACE(spare);
    ShellRun run;
    {
      ScopedDescriptorLimit limit(spare);
      run = RunShell("echo ran");
    }
    EXPECT_EQ(run.result.status.kind(), Status::Kind::kFailed);
    EXPECT_EQ(run.result.status.text(),
              "fork/exec /bin/sh: too many open files");
    EXPECT_EQ(run.output, "");
  }
}

// What the program's children write after it has exited is read until the
// pipe ends, but a child that keeps the pipe open does not hold the runner
// past the time allowed. Both where the system tells at once that the
// program has exited and where no descriptor is left for that, so that the
// runner has to look.
TEST(RunProgramTest, ReadsAfterTheExitForTheTimeAllowed) {
  for (bool exit_watched : {true, false}) {
    SCOPED_TRACE(exit_watched ? "exit watched" : "exit looked for");
    ShellRun late;
    ShellRun held;
    {
      // Enough for /dev/null and the pipe, but not for watching the exit.
      std::optional<ScopedDescriptorLimit> limit;
      if (!exit_watched) limit.emplace(3);
      // Each exits a little after its last write, so that only a runner
      // that watches for the exit sees it in time.
      late = RunShell("echo early; (sleep 0.5; echo late) & sleep 0.1; exit 4",
                      milliseconds(60000));
      held = RunShell(
          "echo early; sleep 60 & echo \"holder $!\"; sleep 0.1; exit 5",
          milliseconds(300));
    }

    EXPECT_TRUE(late.result.status.ok()) << late.result.status.text();
    EXPECT_EQ(late.result.exit_status, 4);
    EXPECT_EQ(late.output, "early\nlate\n");
    EXPECT_EQ(late.exits_seen, 1);
    // The exit is told before the rest of the output is waited for.
    EXPECT_EQ(late.output_at_exit.find("late"), std::string::npos);
    // The pipe ended with the child, long before the time allowed.
    EXPECT_LT(late.seconds, 30);

    EXPECT_TRUE(held.result.status.ok()) << held.result.status.text();
    EXPECT_EQ(held.result.exit_status, 5);
    EXPECT_EQ(held.exits_seen, 1);
    ASSERT_TRUE(held.output.starts_with("early\nholder ")) << held.output;
    EXPECT_LT(held.seconds, 30);
    pid_t holder = std::stoi(held.output.substr(13));
    EXPECT_EQ(kill(holder, SIGKILL), 0) << "the holder has ended already";
  }
}

// A sink as slow as a terminal that scrolls: it takes its time over the
// first piece, while the program finishes writing and exits.
class SlowSink : public CollectingSink {
 public:
  void Take(std::string_view piece) override {
    if (text().empty()) std::this_thread::sleep_for(milliseconds(300));
    CollectingSink::Take(piece);
  }
};

// Whatever the pipe held when the program exited is its own output and is
// read whole, however short the time allowed for its children. A pipe can be
// made larger than one read by its writer.
TEST(RunProgramTest, WhatThePipeHeldAtTheExitIsReadWhole) {
  if (access("/usr/bin/python3", X_OK) != 0) {
    GTEST_SKIP() << "needs python3 to enlarge the pipe";
  }
  SlowSink sink;
  ProcessResult result =
      RunProgram("/usr/bin/python3",
                 {"python3", "-c",
                  "import fcntl, os\n"
                  "fcntl.fcntl(1, 1031, 1 << 20)\n"  // F_SETPIPE_SZ
                  "os.write(1, b'x' * (1 << 20))\n"},
                 sink, milliseconds(0));
  EXPECT_TRUE(result.status.ok()) << result.status.text();
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(sink.text().size(), size_t{1} << 20);
}

// A started program left unfinished is killed when dropped, and reaped
// without waiting for it: at once when it is gone already, or else by the
// next one started.
TEST(StartedProgramTest, DroppedUnfinishedIsKilledAndReaped) {
  std::unique_ptr<StartedProgram> program;
  ASSERT_TRUE(
      StartProgram("/bin/sh", {"sh", "-c", "echo $$; exec sleep 300"}, &program)
          .ok());
  CollectingSink sink;
  while (sink.text().find('\n') == std::string::npos) {
    pollfd ready = {program->fd(), POLLIN, 0};
    poll(&ready, 1, -1);
    ASSERT_FALSE(program->Continue(sink));
  }
  const pid_t pid = std::stoi(sink.text());
  program.reset();
  std::unique_ptr<StartedProgram> next;
  // Long before the program would end by itself.
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 1000) << "still there";
    ASSERT_TRUE(StartProgram("/bin/true", {"true"}, &next).ok());
    if (kill(pid, 0) != 0) break;  // gone and reaped
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(errno, ESRCH);
  while (!next->Continue(sink)) {
  }
  EXPECT_EQ(next->result().exit_status, 0);
}

TEST(StartedProgramTest, ReportsHowItEnded) {
  // Its standard error joins its output unless it is not wanted; its
  // environment is this process's unless one is given.
  ChildSetup quiet;
  quiet.discard_errors = true;
  quiet.environment = std::vector<std::string>{"WORD=given"};
  const struct {
    ChildSetup setup;
    std::string_view output;
  } kCases[] = {{ChildSetup(), "out\nerr\n"}, {quiet, "out given\n"}};
  for (const auto& c : kCases) {
    std::unique_ptr<StartedProgram> program;
    ASSERT_TRUE(
        StartProgram("/bin/sh",
                     {"sh", "-c", "echo out $WORD; echo err >&2; exit 3"},
                     &program, c.setup)
            .ok());
    CollectingSink sink;
    while (!program->Continue(sink)) {
      pollfd ready = {program->fd(), POLLIN, 0};
      poll(&ready, 1, -1);
    }
    EXPECT_EQ(sink.text(), c.output);
    EXPECT_TRUE(program->result().status.ok());
    EXPECT_EQ(program->result().exit_status, 3);
  }
  std::unique_ptr<StartedProgram> program;
  EXPECT_EQ(StartProgram("/nonexistent", {"x"}, &program).kind(),
            Status::Kind::kCannotRun);
}

TEST(SignalDescriptionTest, CommonSignals) {
  struct {
    int signal_number;
    const char* text;
  } cases[] = {
      {SIGHUP, "hangup"},       {SIGINT, "interrupt"},
      {SIGQUIT, "quit"},        {SIGABRT, "abort"},
      {SIGKILL, "killed"},      {SIGSEGV, "segmentation Fault"},
      {SIGPIPE, "broken Pipe"}, {SIGTERM, "terminated"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalDescription(c.signal_number), c.text)
        << "signal " << c.signal_number;
  }
}

}  // namespace
}  // namespace commitform
