// Runs one command once and prints
// "<wall ns> <peak RSS KiB> <status> <CPU ns>".
//
//   measure [-i FILE | -p FILE] [-o FILE] -- PROGRAM ARG...
//
//   -i FILE  standard input is FILE (default /dev/null)
//   -p FILE  standard input is a pipe that this process fills with FILE's
//            bytes while the command runs, as a shell pipeline would
//   -o FILE  standard output and standard error go to FILE (default
//            /dev/null)
//
// The wall time runs from just before fork to the end of wait4. The peak RSS
// is wait4's ru_maxrss: the largest resident set of the command or of any of
// its waited-for descendants, and, because exec records the old image's
// high-water mark, of this process at the fork. This process is therefore
// kept tiny (no heap, a 64 KiB copy buffer), which a Python or shell parent
// forking the command directly would not be. <status> is the exit status, or
// 128 plus the signal number. <CPU ns> is the user and system time of the
// command and its descendants, which, unlike the wall time, other jobs on the
// machine barely disturb.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static char buffer[64 * 1024];

static void Die(const char* what) {
  perror(what);
  exit(125);
}

static long long NowNs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Copies the whole of `from` into `to`; stops quietly if the reader leaves.
static void Feed(int from, int to) {
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return;  // EPIPE: the command stopped reading
      done += w;
    }
  }
}

int main(int argc, char** argv) {
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  int pipe_input = 0;
  int opt;
  while ((opt = getopt(argc, argv, "+i:p:o:")) != -1) {
    switch (opt) {
      case 'i':
        input = optarg;
        pipe_input = 0;
        break;
      case 'p':
        input = optarg;
        pipe_input = 1;
        break;
      case 'o':
        output = optarg;
        break;
      default:
        return 125;
    }
  }
  if (optind < argc && strcmp(argv[optind], "--") == 0) ++optind;
  if (optind >= argc) {
    fprintf(stderr, "usage: measure [-i FILE | -p FILE] [-o FILE] -- CMD...\n");
    return 125;
  }

  int in = open(input, O_RDONLY | O_CLOEXEC);
  if (in < 0) Die(input);
  int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Die(output);
  int in_pipe[2] = {-1, -1};
  if (pipe_input && pipe2(in_pipe, O_CLOEXEC) != 0) Die("pipe2");
  signal(SIGPIPE, SIG_IGN);  // a command that stops reading must not kill us

  long long start = NowNs();
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (dup2(pipe_input ? in_pipe[0] : in, STDIN_FILENO) < 0 ||
        dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) {
      _exit(126);
    }
    execv(argv[optind], argv + optind);
    _exit(127);
  }
  if (pipe_input) {
    close(in_pipe[0]);
    Feed(in, in_pipe[1]);
    close(in_pipe[1]);
  }
  int status;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) Die("wait4");
  }
  long long wall = NowNs() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  long long cpu =
      ((long long)usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) *
          1000000000LL +
      ((long long)usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
  printf("%lld %ld %d %lld\n", wall, usage.ru_maxrss, code, cpu);
  return 0;
}
