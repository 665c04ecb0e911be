#include "line_editor/terminal_hold.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/output.h"
#include "base/system_call.h"

namespace commitform {
namespace {

constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";
constexpr char kFreshLine[] = "\r\n";

// Shared with the signal handlers, which read them only while `holding`.
int held_fd = -1;        // whose settings are changed
int shown_fd = -1;       // where the answer is drawn
termios found_settings;  // the terminal as found when it was taken
termios edit_settings;   // the same with line mode, echo and flow control off
volatile sig_atomic_t holding = 0;
// The cursor is on the answer's rows (not yet past a finished answer).
volatile sig_atomic_t on_answer = 0;
// The bytes that move the cursor to the end of the answer as drawn; the
// length is 0 while they are being replaced.
char to_end[64];
volatile sig_atomic_t to_end_length = 0;

// Whether this process may change the terminal: a job in the background
// would be stopped by it (and must leave the terminal to the job in the
// foreground). A terminal that is not the controlling one (the process
// started a session of its own) belongs to no job.
bool MayUseTerminal() {
  pid_t foreground = tcgetpgrp(held_fd);
  return foreground < 0 || foreground == getpgrp();
}

void WriteOnce(int fd, const char* bytes, size_t length) {
  ssize_t ignored = write(fd, bytes, length);
  (void)ignored;
}

// Holds every signal back for its lifetime, so that a handler never finds
// `holding` and the settings halfway through a change. All but the two that
// job control sends to a background process that reads or changes the
// terminal: blocked, they would let it change a terminal that is not its
// own, or fail its reads as if the terminal had hung up.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTIN);
    sigdelset(&all, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

int SetSettings(int fd, const termios& settings) {
  // TCSANOW: keys typed ahead must survive, which a flush would drop.
  if (RetryOnInterrupt([&] { return tcsetattr(fd, TCSANOW, &settings); }) !=
      0) {
    return errno;
  }
  return 0;
}

// Outside the handlers: whole, waiting as any output does; nothing to do
// about a terminal that fails.
void WriteAll(int fd, std::string_view bytes) { FdOutput(fd).Write(bytes); }

}  // namespace

TerminalHold::TerminalHold(int in_fd, int out_fd) {
  SignalsHeldBack held;
  if (tcgetattr(in_fd, &found_settings) != 0) {
    error_ = errno;
    return;
  }
  edit_settings = found_settings;
  // Keys arrive one by one and unechoed. Without ISIG, Ctrl-C, Ctrl-\ and
  // Ctrl-Z are keys, which the editor turns into their signals itself
  // (ActAsSignalKey): pasted, they are dropped like other control bytes, and
  // no signal key makes the terminal throw away output not yet shown.
  // Without IXON, Ctrl-S is a key like others rather than a stop of all
  // output.
  edit_settings.c_lflag &=
      ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
  edit_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  edit_settings.c_cc[VMIN] = 1;
  edit_settings.c_cc[VTIME] = 0;
  held_fd = in_fd;
  shown_fd = out_fd;
  to_end_length = 0;
  on_answer = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  holding = 1;
  error_ = SetSettings(in_fd, edit_settings);
  if (error_ != 0) {
    holding = 0;
    return;
  }
  WriteAll(shown_fd, kPasteOn);
}

TerminalHold::~TerminalHold() { Release(); }

void TerminalHold::Release() {
  SignalsHeldBack held;
  if (!holding) return;
  WriteAll(shown_fd, kPasteOff);
  SetSettings(held_fd, found_settings);
  holding = 0;
}

void TerminalHold::Retake() {
  SignalsHeldBack held;
  if (SetSettings(held_fd, edit_settings) != 0) return;
  holding = 1;
  WriteAll(shown_fd, kPasteOn);
}

SignalKeys TerminalHold::signal_keys() const {
  SignalKeys keys{-1, -1, -1};
  if (error_ != 0 || (found_settings.c_lflag & ISIG) == 0) return keys;
  auto key = [](cc_t byte) {
#ifdef _POSIX_VDISABLE
    if (byte == static_cast<cc_t>(_POSIX_VDISABLE)) return -1;
#endif
    return static_cast<int>(byte);
  };
  keys.interrupt = key(found_settings.c_cc[VINTR]);
  keys.quit = key(found_settings.c_cc[VQUIT]);
  keys.suspend = key(found_settings.c_cc[VSUSP]);
  return keys;
}

void TerminalHold::ActAsSignalKey(EditKey key) const {
  int signal_number = 0;
  switch (key) {
    case EditKey::kInterrupt:
      signal_number = SIGINT;
      break;
    case EditKey::kQuit:
      signal_number = SIGQUIT;
      break;
    case EditKey::kSuspend:
      signal_number = SIGTSTP;
      break;
    default:
      return;
  }
  // Where this is not the controlling terminal there is no job to signal,
  // as there was none for the terminal's own keys.
  const pid_t foreground = tcgetpgrp(held_fd);
  if (foreground > 0) kill(-foreground, signal_number);
}

void TerminalHold::NoteAnswerBegun() {
  to_end_length = 0;
  on_answer = 1;
}

void TerminalHold::NoteWayToEnd(std::string_view bytes) {
  to_end_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (bytes.size() > sizeof to_end) return;  // never: a few short moves
  bytes.copy(to_end, bytes.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  to_end_length = static_cast<sig_atomic_t>(bytes.size());
}

void TerminalHold::NoteFinished() {
  to_end_length = 0;
  on_answer = 0;
}

void GiveBackTerminalFromSignal(bool fresh_line) {
  if (!holding || !MayUseTerminal()) return;
  // One write: what the shell prints next goes after the answer, on a row
  // of its own. It cannot wait long: flow control is off.
  char bytes[sizeof to_end + sizeof kFreshLine + sizeof kPasteOff];
  size_t length = 0;
  if (on_answer) {
    std::memcpy(bytes, to_end, static_cast<size_t>(to_end_length));
    length = static_cast<size_t>(to_end_length);
    if (fresh_line) {
      std::memcpy(bytes + length, kFreshLine, sizeof kFreshLine - 1);
      length += sizeof kFreshLine - 1;
    }
  }
  std::memcpy(bytes + length, kPasteOff, sizeof kPasteOff - 1);
  length += sizeof kPasteOff - 1;
  WriteOnce(shown_fd, bytes, length);
  tcsetattr(held_fd, TCSANOW, &found_settings);
  holding = 0;
}

}  // namespace commitform
