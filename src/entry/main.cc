#include <signal.h>

#include <csignal>

#include "base/memory.h"
#include "entry/run.h"

int main(int argc, char** argv) {
  commitform::GiveLargeBlocksBack();
  // A closed output pipe must end the program even when the parent started
  // it with SIGPIPE ignored or blocked. An inherited ignored SIGCHLD would
  // make the kernel reap git itself and lose its exit status. Past the
  // file-size limit a write must fail, so that the message file is removed
  // and the failure shown, rather than SIGXFSZ ending the program with the
  // file half written (git gets the default action back). No other signal
  // is touched: an interrupt ends the program (and git, which shares its
  // process group) at once.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGCHLD, SIG_DFL);
  std::signal(SIGXFSZ, SIG_IGN);
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &broken_pipe, nullptr);
  return commitform::Run(argc, argv);
}
