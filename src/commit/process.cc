#include "commit/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <new>

#include "base/scoped_fd.h"
#include "base/system_call.h"

extern char** environ;

namespace commitform {
namespace {

using Clock = std::chrono::steady_clock;

// Where the system cannot tell at once that the child has exited, this is
// how often the runner looks while the pipe is quiet.
constexpr int kExitCheckMilliseconds = 50;

// Keeps `fd`, which is closed on exec, off descriptors 0 to 2, so that the
// child's dup2 calls onto its standard streams cannot overwrite one of the
// descriptors they read from. False, with errno set, on failure.
bool KeepOffStandardStreams(ScopedFd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  int moved = fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.Reset(moved);
  return true;
}

// Starts the child; returns 0 or an errno value. Both descriptors are above
// the standard streams.
int Spawn(const std::string& path, char* const* args, int input_fd,
          int output_fd, int error_fd, char* const* environment, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  error = posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  if (error == 0) {
    error =
        posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  }
  if (error == 0) {
    error = posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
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
      // The child starts with no signal blocked: a run started while the
      // line editor holds back its stop, continue and resize signals (a Tab
      // that reads the repository's scopes) must not hand that on.
      sigset_t none;
      sigemptyset(&none);
      if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
      if (error == 0) {
        error = posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      }
      if (error == 0) {
        error = posix_spawn(pid, path.c_str(), &actions, &attributes, args,
                            environment);
      }
      posix_spawnattr_destroy(&attributes);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// A descriptor that becomes readable when the child exits, or -1 where the
// system gives none (then the runner looks every kExitCheckMilliseconds).
int WatchExit(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The bytes waiting in a pipe, or 0 when the system does not say.
size_t PendingBytes(int fd) {
  int pending = 0;
  return ioctl(fd, FIONREAD, &pending) == 0 && pending > 0
             ? static_cast<size_t>(pending)
             : 0;
}

// How a child that was reaped with `wait_status` ended.
void DecodeWaitStatus(int wait_status, ProcessResult* result) {
  if (WIFSIGNALED(wait_status)) {
    result->signal = WTERMSIG(wait_status);
#ifdef WCOREDUMP  // not in POSIX, though most systems have it
    result->core_dumped = WCOREDUMP(wait_status);
#endif
  } else {
    result->exit_status = WEXITSTATUS(wait_status);
  }
}

// A child just started: its process id, the read end of the pipe that holds
// its output, and WatchExit's descriptor for it when one was asked for.
struct SpawnedChild {
  pid_t pid = 0;
  ScopedFd output;
  ScopedFd exit_watch;
};

// Starts the program at `path` as RunProgram describes, standard input on
// /dev/null and its output on a new pipe. The read end is made non-blocking
// when `nonblocking_output`; WatchExit's descriptor is asked for when
// `watch_exit`. Only the child holds the write end afterwards.
Status SpawnWithPipe(const std::string& path,
                     const std::vector<std::string>& argv,
                     const ChildSetup& setup, bool nonblocking_output,
                     bool watch_exit, SpawnedChild* spawned) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  std::vector<char*> environment;
  if (setup.environment) {
    environment.reserve(setup.environment->size() + 1);
    for (const std::string& entry : *setup.environment) {
      environment.push_back(const_cast<char*>(entry.c_str()));
    }
    environment.push_back(nullptr);
  }

  // This process's own resources: a failure here is not the program's,
  // though it keeps the text of a failed start.
  const auto own_failure = [&](int error) {
    return Status::FromErrno("fork/exec", path, error);
  };
  // Its input, and its standard error where that is not wanted.
  ScopedFd null_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null_fd.get() < 0 || !KeepOffStandardStreams(null_fd)) {
    return own_failure(errno);
  }
  int ends[2];
  if (pipe(ends) != 0) return own_failure(errno);
  ScopedFd read_end(ends[0]);
  ScopedFd write_end(ends[1]);
  // Neither end may leak into the child beyond its two output streams (one
  // thread only, so no other child can be started in between).
  if (fcntl(read_end.get(), F_SETFD, FD_CLOEXEC) != 0 ||
      (nonblocking_output && fcntl(read_end.get(), F_SETFL, O_NONBLOCK) != 0) ||
      fcntl(write_end.get(), F_SETFD, FD_CLOEXEC) != 0 ||
      !KeepOffStandardStreams(write_end)) {
    return own_failure(errno);
  }
  if (int error = Spawn(path, args.data(), null_fd.get(), write_end.get(),
                        setup.discard_errors ? null_fd.get() : write_end.get(),
                        setup.environment ? environment.data() : environ,
                        &spawned->pid);
      error != 0) {
    return Status::FromErrno("fork/exec", path, error,
                             Status::Kind::kCannotRun);
  }
  // Asked for before the child's descriptors are closed: where descriptors
  // are short this one fails then, and the runner looks for the exit itself,
  // as where the system has no such descriptor.
  if (watch_exit) spawned->exit_watch.Reset(WatchExit(spawned->pid));
  spawned->output.Reset(read_end.Release());
  return Status::Ok();
}

// The child from its start to its end: reads its output and waits for it.
class Child {
 public:
  // `exit_watch` is WatchExit's descriptor for the child, or -1.
  Child(pid_t pid, int read_fd, int exit_watch)
      : pid_(pid), read_fd_(read_fd), exit_watch_(exit_watch) {}

  // Reads the pipe into `sink` until it ends, or until `read_after_exit` has
  // passed since the child exited and what the pipe held at that moment has
  // been read; meanwhile watches for the exit and calls `exited` on it.
  void ReadOutput(OutputSink& sink, std::chrono::milliseconds read_after_exit,
                  const std::function<void()>& exited) {
    char chunk[64 * 1024];
    for (;;) {
      int timeout = -1;
      const bool watch = watching_ && !ended_;
      if (ended_ && unread_at_exit_ == 0) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(stop_at_ -
                                                                 Clock::now());
        if (left.count() <= 0) return;
        timeout = static_cast<int>(left.count());
      } else if (watch && exit_watch_.get() < 0) {
        timeout = kExitCheckMilliseconds;
      }
      pollfd fds[2] = {{read_fd_, POLLIN, 0}, {exit_watch_.get(), POLLIN, 0}};
      const bool watch_fd = watch && exit_watch_.get() >= 0;
      if (poll(fds, watch_fd ? 2 : 1, timeout) < 0) {
        fds[0].revents = fds[1].revents = 0;
        // Unable to wait for both: read on, blocking.
        if (errno != EINTR) fds[0].revents = POLLIN;
      }
      if (fds[0].revents != 0) {
        ssize_t n = RetryOnInterrupt(
            [&] { return read(read_fd_, chunk, sizeof chunk); });
        if (n > 0) {
          const auto size = static_cast<size_t>(n);
          unread_at_exit_ -= std::min(unread_at_exit_, size);
          sink.Take(std::string_view(chunk, size));
        } else if (n == 0 || errno != EAGAIN) {
          return;  // the pipe has ended
        }
      }
      if (watch && (!watch_fd || fds[1].revents != 0)) {
        if (Reap(WNOHANG)) {
          unread_at_exit_ = PendingBytes(read_fd_);
          stop_at_ = Clock::now() + read_after_exit;
          if (exited) exited();
        }
      }
    }
  }

  // Waits for the child unless it has been waited for already, and tells how
  // it ended.
  void Finish(const std::function<void()>& exited, ProcessResult* result) {
    if (watching_ && !ended_ && Reap(0) && exited) exited();
    if (wait_error_ != 0) {
      result->status = Status::Failure("wait: " + ErrnoReason(wait_error_));
    } else {
      DecodeWaitStatus(wait_status_, result);
    }
  }

 private:
  // True once the child has been reaped. A failed wait gives up watching:
  // the pipe is then read to its end, as nothing tells when the child ends.
  bool Reap(int flags) {
    const pid_t reaped =
        RetryOnInterrupt([&] { return waitpid(pid_, &wait_status_, flags); });
    if (reaped < 0) {
      wait_error_ = errno;
      watching_ = false;
      return false;
    }
    ended_ = reaped != 0;
    return ended_;
  }

  pid_t pid_;
  int read_fd_;
  ScopedFd exit_watch_;
  bool watching_ = true;  // the child's end is still to be seen
  bool ended_ = false;    // the child has been reaped
  int wait_status_ = 0;
  int wait_error_ = 0;
  size_t unread_at_exit_ =
      0;  // bytes that were in the pipe when the child exited
  Clock::time_point stop_at_;
};

}  // namespace

void CollectingSink::Take(std::string_view piece) {
  if (cut_) return;
  try {
    text_.append(piece);
  } catch (const std::bad_alloc&) {
    cut_ = true;
  }
}

ProcessResult RunProgram(const std::string& path,
                         const std::vector<std::string>& argv, OutputSink& sink,
                         std::chrono::milliseconds read_after_exit,
                         const std::function<void()>& exited,
                         const ChildSetup& setup) {
  ProcessResult result;
  SpawnedChild spawned;
  result.status = SpawnWithPipe(path, argv, setup, /*nonblocking_output=*/false,
                                /*watch_exit=*/true, &spawned);
  if (!result.status.ok()) return result;
  Child child(spawned.pid, spawned.output.get(), spawned.exit_watch.Release());
  child.ReadOutput(sink, read_after_exit, exited);
  // Whoever still holds the write end gets a broken pipe from now on.
  spawned.output.Reset();
  child.Finish(exited, &result);
  return result;
}

namespace {

// Programs killed unfinished and not yet reaped.
std::vector<pid_t>& Unreaped() {
  static std::vector<pid_t> pids;
  return pids;
}

void ReapEndedKilled() {
  std::vector<pid_t>& pids = Unreaped();
  std::erase_if(pids, [](pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace

Status StartProgram(const std::string& path,
                    const std::vector<std::string>& argv,
                    std::unique_ptr<StartedProgram>* started,
                    const ChildSetup& setup) {
  ReapEndedKilled();
  SpawnedChild spawned;
  if (Status s = SpawnWithPipe(path, argv, setup, /*nonblocking_output=*/true,
                               /*watch_exit=*/false, &spawned);
      !s.ok()) {
    return s;
  }
  *started =
      std::make_unique<StartedProgram>(spawned.pid, spawned.output.Release());
  return Status::Ok();
}

StartedProgram::~StartedProgram() {
  close(read_fd_);
  if (finished_) return;
  kill(pid_, SIGKILL);
  int status;
  if (waitpid(pid_, &status, WNOHANG) == 0) Unreaped().push_back(pid_);
  ReapEndedKilled();
}

bool StartedProgram::Continue(OutputSink& sink) {
  if (finished_) return true;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(read_fd_, chunk, sizeof chunk);
    if (n > 0) {
      sink.Take(std::string_view(chunk, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    break;  // the pipe has ended (or failed, which ends it too)
  }
  // The program has closed its output: it is about to exit, if it has not.
  int status = 0;
  if (RetryOnInterrupt([&] { return waitpid(pid_, &status, 0); }) < 0) {
    result_.status = Status::Failure("wait: " + ErrnoReason(errno));
  } else {
    DecodeWaitStatus(status, &result_);
  }
  finished_ = true;
  return true;
}

std::string SignalDescription(int signal_number) {
  // The odd capitals of "segmentation Fault" and "broken Pipe" are kept on
  // purpose: these texts are printed as they always were, and scripts may
  // match them exactly. Do not correct them.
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
