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
  // Memory ran out while collecting: `output` holds only the start, the rest
  // was read (so the child never blocked on a full pipe) and dropped.
  bool output_cut = false;
};

// Runs the program at `path` with `argv` (argument zero included), this
// process's environment and working directory, standard input on /dev/null,
// and standard output and standard error joined into one pipe that is read
// while the program runs. Returns when the program has exited and the pipe
// has reached its end. The child stays in this process group, so a terminal
// interrupt reaches it too. SIGXFSZ, which this program ignores so that a
// write past the file-size limit fails instead of ending it, is back at its
// default action in the child; every other signal is left as inherited.
// Throws std::bad_alloc only before the child is started.
ProcessResult RunCollectingOutput(const std::string& path,
                                  const std::vector<std::string>& argv);

// A signal's description in failure texts ("killed", "interrupt").
std::string SignalDescription(int signal_number);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_PROCESS_H_
