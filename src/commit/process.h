#ifndef COMMITFORM_COMMIT_PROCESS_H_
#define COMMITFORM_COMMIT_PROCESS_H_

#include <string>
#include <vector>

namespace commitform {

// How a child process ended, and everything it wrote.
struct ProcessResult {
  enum class End {
    kExited,      // status holds the exit status
    kSignaled,    // status holds the signal number
    kNotStarted,  // status holds the errno of the failed start
    kWaitFailed,  // status holds the errno of the failed wait
  };
  End end = End::kNotStarted;
  int status = 0;
  bool core_dumped = false;
  std::string output;  // standard output and standard error, interleaved
};

// Runs the program at `path` with `argv` (argument zero included), this
// process's environment and working directory, standard input on /dev/null,
// and standard output and standard error joined into one pipe that is read
// while the program runs. Returns when the program has exited and the pipe
// has reached its end. The child stays in this process group, so a terminal
// interrupt reaches it too.
ProcessResult RunCollectingOutput(const std::string& path,
                                  const std::vector<std::string>& argv);

// A signal's description in failure texts ("killed", "interrupt").
std::string SignalDescription(int signal_number);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PROCESS_H_
