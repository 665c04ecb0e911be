#include "commit/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

#include "base/scoped_fd.h"

extern char** environ;

namespace commitform {
namespace {

// Starts the child; returns 0 or an errno value.
int Spawn(const std::string& path, const std::vector<std::string>& argv,
          int output_fd, pid_t* pid) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  // The pipe is joined to both output streams before /dev/null takes over
  // descriptor 0, so this works even if the pipe itself landed on 0, 1 or 2.
  error = posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  if (error == 0) {
    error =
        posix_spawn_file_actions_adddup2(&actions, output_fd, STDERR_FILENO);
  }
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO,
                                             "/dev/null", O_RDONLY, 0);
  }
  if (error == 0) {
    posix_spawnattr_t attributes;
    error = posix_spawnattr_init(&attributes);
    if (error == 0) {
      // An ignored signal stays ignored across exec; the child gets the
      // default action of the one this program ignores for itself.
      sigset_t defaults;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGXFSZ);
      error = posix_spawnattr_setsigdefault(&attributes, &defaults);
      if (error == 0) {
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
      }
      if (error == 0) {
        error = posix_spawn(pid, path.c_str(), &actions, &attributes,
                            args.data(), environ);
      }
      posix_spawnattr_destroy(&attributes);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Adds a piece of the child's output; once memory has run out, the rest is
// dropped, so that what is kept is the start of the output, unbroken.
void Collect(const char* data, size_t size, ProcessResult* result) {
  if (result->output_cut) return;
  try {
    result->output.append(data, size);
  } catch (const std::bad_alloc&) {
    result->output_cut = true;
  }
}

}  // namespace

ProcessResult RunCollectingOutput(const std::string& path,
                                  const std::vector<std::string>& argv) {
  ProcessResult result;
  int ends[2];
  if (pipe(ends) != 0) {
    result.status = errno;
    return result;
  }
  ScopedFd read_end(ends[0]);
  ScopedFd write_end(ends[1]);
  // Neither end may leak into the child beyond its two output streams (one
  // thread only, so no other child can be started in between).
  for (int end : ends) {
    if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0) {
      result.status = errno;
      return result;
    }
  }

  pid_t pid;
  if (int error = Spawn(path, argv, write_end.get(), &pid); error != 0) {
    result.status = error;
    return result;
  }
  // Only the child may hold the write end, or the pipe never reaches its end.
  write_end.Reset();

  char chunk[64 * 1024];
  for (;;) {
    ssize_t n = read(read_end.get(), chunk, sizeof chunk);
    if (n > 0) {
      Collect(chunk, static_cast<size_t>(n), &result);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }

  int wait_status;
  pid_t waited;
  do {
    waited = waitpid(pid, &wait_status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.end = ProcessResult::End::kWaitFailed;
    result.status = errno;
  } else if (WIFSIGNALED(wait_status)) {
    result.end = ProcessResult::End::kSignaled;
    result.status = WTERMSIG(wait_status);
#ifdef WCOREDUMP  // not in POSIX, though most systems have it
    result.core_dumped = WCOREDUMP(wait_status);
#endif
  } else {
    result.end = ProcessResult::End::kExited;
    result.status = WEXITSTATUS(wait_status);
  }
  return result;
}

std::string SignalDescription(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "hangup";
    case SIGINT:
      return "interrupt";
    case SIGQUIT:
      return "quit";
    case SIGILL:
      return "illegal instruction";
    case SIGTRAP:
      return "trace/breakpoint trap";
    case SIGABRT:
      return "abort";
    case SIGBUS:
      return "bus error";
    case SIGFPE:
      return "floating point exception";
    case SIGKILL:
      return "killed";
    case SIGUSR1:
      return "user defined signal 1";
    case SIGSEGV:
      return "segmentation Fault";
    case SIGUSR2:
      return "user defined signal 2";
    case SIGPIPE:
      return "broken Pipe";
    case SIGALRM:
      return "alarm clock";
    case SIGTERM:
      return "terminated";
    case SIGXCPU:
      return "CPU time limit exceeded";
    case SIGXFSZ:
      return "file size limit exceeded";
    case SIGVTALRM:
      return "virtual timer expired";
    case SIGPROF:
      return "profiling timer expired";
    case SIGSYS:
      return "bad system call";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

}  // namespace commitform
