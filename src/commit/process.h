#ifndef COMMITFORM_COMMIT_PROCESS_H_
#define COMMITFORM_COMMIT_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace commitform {

// Takes a program's output as the runner reads it, piece by piece, in the
// order it was written.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Take(std::string_view piece) = 0;
};

// Keeps all of a program's output. Once memory runs out the rest is dropped,
// so that what is kept is the start of the output, unbroken.
class CollectingSink : public OutputSink {
 public:
  void Take(std::string_view piece) override;
  const std::string& text() const { return text_; }
  bool cut() const { return cut_; }

 private:
  std::string text_;
  bool cut_ = false;
};

// How a program that was run came to an end.
struct ProcessResult {
  // Not ok when the program did not run to an end that is known: kind
  // kCannotRun when it could not be started ("fork/exec <path>: <reason>");
  // kFailed when a resource of this process failed before it was started
  // (the same text) or waiting for it failed ("wait: <reason>"). A caller
  // that looks for the program first (GitRunner) gives the search's failure
  // here too, of kind kNotFound or kCannotRun.
  Status status = Status::Ok();
  int exit_status = 0;  // when it exited
  int signal = 0;       // the signal that ended it; 0 when it exited
  bool core_dumped = false;
};

// What a child gets other than this process has: an environment of its own
// ("NAME=value" entries; this process's when not given), and standard error
// on /dev/null where only what it writes to standard output is wanted.
struct ChildSetup {
  std::optional<std::vector<std::string>> environment;
  bool discard_errors = false;
};

// Runs the program at `path` with `argv` (argument zero included), this
// process's environment and working directory, standard input on /dev/null,
// and standard output and standard error joined into one pipe whose bytes
// go to `sink` as they are read. Once the program has exited, `exited` is
// called, and the pipe, which the program's own children may still hold, is
// read until it ends but for at most `read_after_exit` more; then it is
// closed. The child stays in this process group, so a terminal interrupt
// reaches it too. SIGXFSZ, which this program ignores so that a write past
// the file-size limit fails instead of ending it, is back at its default
// action in the child; every other signal is left as inherited. Throws
// std::bad_alloc only before the child is started. `setup` changes the
// environment and standard error as it says.
ProcessResult RunProgram(const std::string& path,
                         const std::vector<std::string>& argv, OutputSink& sink,
                         std::chrono::milliseconds read_after_exit,
                         const std::function<void()>& exited = {},
                         const ChildSetup& setup = {});

// A program started as RunProgram starts it and left running beside the
// caller, who waits for fd() with whatever else it waits for and takes the
// output as it comes. Made by StartProgram.
class StartedProgram {
 public:
  StartedProgram(pid_t pid, int read_fd) : pid_(pid), read_fd_(read_fd) {}
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  // A program not finished is killed; it is reaped now if it has gone
  // already, or else by a later StartedProgram: this never waits.
  ~StartedProgram();

  // Readable (or at its end) when Continue has something to take.
  int fd() const { return read_fd_; }

  // Hands what the pipe holds now to `sink`, without waiting for more. True
  // once the pipe has ended and the program has been waited for: result()
  // then says how it ended.
  bool Continue(OutputSink& sink);
  const ProcessResult& result() const { return result_; }

 private:
  pid_t pid_;
  int read_fd_;
  bool finished_ = false;
  ProcessResult result_;
};

// Starts the program at `path` with `argv` as RunProgram does, with
// `setup`. Fails with RunProgram's texts and kinds.
Status StartProgram(const std::string& path,
                    const std::vector<std::string>& argv,
                    std::unique_ptr<StartedProgram>* started,
                    const ChildSetup& setup = {});

// A signal's description in failure texts ("killed", "interrupt").
std::string SignalDescription(int signal_number);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PROCESS_H_
