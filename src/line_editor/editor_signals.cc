#include "line_editor/editor_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "line_editor/terminal_hold.h"

namespace commitform {
namespace {

// The signals whose default action ends the process, but for the real-time
// ones, which are added at run time (their numbers are not constants).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Room for every signal number; larger ones (none on the systems we know)
// are left alone.
constexpr int kSignalSlots = 129;

volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

struct sigaction previous_actions[kSignalSlots];
bool installed[kSignalSlots];

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;  // no SA_RESTART: a waiting poll returns
  // Nothing else runs in the middle of a handler: a second signal waits
  // until the first has given the terminal back (and ended the process).
  sigfillset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Ends or stops the process by `signal_number` at its default action, as if
// no handler had been there. Only async-signal-safe calls.
void RaiseWithDefaultAction(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);  // pending: the handler blocks it
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void OnEndingSignal(int signal_number) {
  // After an interrupt the shell starts a line of its own; after the
  // others it writes a word ("Quit", "Terminated", ...) where the cursor is.
  GiveBackTerminalFromSignal(signal_number != SIGINT);
  RaiseWithDefaultAction(signal_number);
}

void OnStop(int signal_number) {
  int saved_errno = errno;
  GiveBackTerminalFromSignal(false);
  RaiseWithDefaultAction(signal_number);
  // Continued. Stopped, the terminal was not held: an ending signal that
  // came meanwhile has ended the process without touching it.
  Handle(signal_number, OnStop);
  continued = 1;
  errno = saved_errno;
}

void OnContinue(int) { continued = 1; }

void OnResize(int) { resized = 1; }

// Installs `handler` unless the signal is ignored or handled by someone
// else (under nohup, say, or a sanitizer's handler of faults).
bool Install(int signal_number, void (*handler)(int)) {
  if (signal_number <= 0 || signal_number >= kSignalSlots) return false;
  struct sigaction previous;
  if (sigaction(signal_number, nullptr, &previous) != 0) return false;
  if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) {
    return false;
  }
  previous_actions[signal_number] = previous;
  Handle(signal_number, handler);
  installed[signal_number] = true;
  return true;
}

}  // namespace

EditorSignals::EditorSignals() {
  continued = 0;
  resized = 0;
  // The ones the editor waits for are held back before their handlers are
  // there: none is taken between here and the first wait.
  sigset_t waited;
  sigemptyset(&waited);
  for (int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&waited, s);
  pthread_sigmask(SIG_BLOCK, &waited, &wait_mask_);
  Install(SIGTSTP, OnStop);
  Install(SIGCONT, OnContinue);
  Install(SIGWINCH, OnResize);
  for (int s : kEndingSignals) Install(s, OnEndingSignal);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Install(s, OnEndingSignal);
}

EditorSignals::~EditorSignals() {
  for (int s = 1; s < kSignalSlots; ++s) {
    if (!installed[s]) continue;
    sigaction(s, &previous_actions[s], nullptr);
    installed[s] = false;
  }
  // A stop, continue or resize that came since the last wait now acts as
  // it would have without the editor.
  pthread_sigmask(SIG_SETMASK, &wait_mask_, nullptr);
}

void EditorSignals::DeliverPending() const {
  sigset_t held;
  pthread_sigmask(SIG_SETMASK, &wait_mask_, &held);
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
}

bool EditorSignals::TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void EditorSignals::ForgetContinue() {
  if (!installed[SIGCONT]) return;
  // Held back outside the wait, so still pending if it came.
  sigset_t continue_only;
  sigemptyset(&continue_only);
  sigaddset(&continue_only, SIGCONT);
  const timespec now = {0, 0};
  while (sigtimedwait(&continue_only, nullptr, &now) == SIGCONT) {
  }
  continued = 0;
}

bool EditorSignals::TakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

}  // namespace commitform
