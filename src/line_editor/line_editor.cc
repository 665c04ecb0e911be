#include "line_editor/line_editor.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

#include "line_editor/edit_model.h"
#include "line_editor/key_decoder.h"
#include "line_editor/line_renderer.h"

namespace commitform {
namespace {

// How long the rest of a key (an escape sequence, a UTF-8 character) may take
// to arrive before what came is taken as a key of its own. Terminals send a
// key in one piece; only a lone Esc or a slow link waits this long.
constexpr int kRestOfKeyMs = 50;

constexpr int kDefaultColumns = 80;

// How soon the LF of a CR LF comes when the two were read apart.
constexpr std::chrono::milliseconds kLineFeedAfterCr(1000);

// Shared with the signal handlers, which may read them only while `holding`.
int held_fd = -1;
int shown_fd = -1;       // where the answer is drawn
termios found_settings;  // the terminal as found when the answer began
termios edit_settings;   // the same with line mode and echo off
volatile sig_atomic_t holding = 0;
volatile sig_atomic_t resumed = 0;  // continued after a stop: draw anew
volatile sig_atomic_t resized = 0;
// The bytes that move the cursor to the end of the answer as drawn; the
// length is 0 while they are being replaced.
char to_end[64];
volatile sig_atomic_t to_end_length = 0;

// Whether this process may use the terminal: a job that was stopped and sent
// on in the background would itself be stopped by changing its settings, and
// could then not end.
bool InForeground() { return tcgetpgrp(held_fd) == getpgrp(); }

// Puts the cursor after the answer, so that what the shell prints next does
// not cover it, and gives the settings back.
void GiveBackInHandler() {
  if (!holding || !InForeground()) return;
  if (to_end_length > 0) {
    ssize_t ignored = write(shown_fd, to_end, to_end_length);
    (void)ignored;
  }
  tcsetattr(held_fd, TCSANOW, &found_settings);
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
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void OnEndingSignal(int signal_number) {
  GiveBackInHandler();
  RaiseWithDefaultAction(signal_number);
}

void OnResize(int) { resized = 1; }

void OnStop(int signal_number);

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;  // no SA_RESTART: a waiting poll returns
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void OnStop(int signal_number) {
  int saved_errno = errno;
  GiveBackInHandler();
  // Stopped, the terminal is not held: an ending signal that comes before the
  // editor takes it again ends the process without touching it.
  holding = 0;
  RaiseWithDefaultAction(signal_number);
  // Continued: the editor takes the terminal again (in the foreground; in
  // the background that stops it until it is brought back) and draws anew,
  // since the shell has used the terminal meanwhile.
  Handle(signal_number, OnStop);
  resumed = 1;
  errno = saved_errno;
}

struct HandledSignal {
  int number;
  void (*handler)(int);
  struct sigaction previous;
  bool installed;
};

HandledSignal handled_signals[] = {
    {SIGINT, OnEndingSignal, {}, false},  {SIGQUIT, OnEndingSignal, {}, false},
    {SIGTERM, OnEndingSignal, {}, false}, {SIGHUP, OnEndingSignal, {}, false},
    {SIGTSTP, OnStop, {}, false},         {SIGWINCH, OnResize, {}, false},
};

// A signal inherited as ignored (under nohup, say) stays ignored, and one
// that somebody else handles stays theirs.
void InstallHandlers() {
  for (HandledSignal& s : handled_signals) {
    struct sigaction previous;
    if (sigaction(s.number, nullptr, &previous) != 0) continue;
    if ((previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL) {
      continue;
    }
    s.previous = previous;
    Handle(s.number, s.handler);
    s.installed = true;
  }
}

void RemoveHandlers() {
  for (HandledSignal& s : handled_signals) {
    if (!s.installed) continue;
    sigaction(s.number, &s.previous, nullptr);
    s.installed = false;
  }
}

// Holds the handled signals back for its lifetime, so that a handler never
// runs halfway through a change of `holding` and the settings.
class HandledSignalsHeld {
 public:
  HandledSignalsHeld() {
    sigset_t handled;
    sigemptyset(&handled);
    for (const HandledSignal& s : handled_signals) {
      sigaddset(&handled, s.number);
    }
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  HandledSignalsHeld(const HandledSignalsHeld&) = delete;
  HandledSignalsHeld& operator=(const HandledSignalsHeld&) = delete;
  ~HandledSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

int SetSettings(int fd, const termios& settings) {
  // TCSANOW: keys typed ahead must survive, which a flush would drop.
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Holds the terminal in edit settings for the life of one answer: handlers
// first, so that a signal at any moment after finds the settings to give
// back; on the way out, however it goes, the settings and then the handlers.
class TerminalHold {
 public:
  explicit TerminalHold(int fd) {
    InstallHandlers();
    if (tcgetattr(fd, &found_settings) != 0) {
      error_ = errno;
      return;
    }
    edit_settings = found_settings;
    // Keys arrive one by one and unechoed. ISIG stays: the terminal itself
    // still turns Ctrl-C, Ctrl-\ and Ctrl-Z into signals.
    edit_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    edit_settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    edit_settings.c_cc[VMIN] = 1;
    edit_settings.c_cc[VTIME] = 0;
    held_fd = fd;
    resumed = 0;
    resized = 0;
    to_end_length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holding = 1;
    error_ = SetSettings(fd, edit_settings);
  }
  TerminalHold(const TerminalHold&) = delete;
  TerminalHold& operator=(const TerminalHold&) = delete;
  ~TerminalHold() {
    // A stop in between would take the terminal again on resume, after it
    // was given back; signals that come meanwhile act once the handlers are
    // gone, at their default action.
    HandledSignalsHeld held;
    if (holding) {
      SetSettings(held_fd, found_settings);
      holding = 0;
    }
    RemoveHandlers();
  }

  int error() const { return error_; }

  // After a stop: takes the terminal again. Its signals wait meanwhile, so
  // that a handler finds it held exactly when it is.
  void Retake() {
    HandledSignalsHeld held;
    if (!holding && SetSettings(held_fd, edit_settings) == 0) holding = 1;
  }

 private:
  int error_ = 0;
};

// Keeps the way to the end of the answer ready for the handlers.
void NoteWayToEnd(const LineRenderer& renderer, int out_fd, int columns) {
  to_end_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::string bytes = renderer.ToEnd(columns);
  if (bytes.size() > sizeof to_end) return;  // never: a few short moves
  bytes.copy(to_end, bytes.size());
  shown_fd = out_fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  to_end_length = static_cast<sig_atomic_t>(bytes.size());
}

}  // namespace

LineEditor::LineEditor(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), out_(out_fd) {}

LineEditor::Answer LineEditor::ReadLine(std::string_view prompt) {
  Answer line;
  TerminalHold hold(in_fd_);
  if (hold.error() != 0) {
    line.end = End::kError;
    line.error = hold.error();
    return line;
  }
  LineRenderer renderer(prompt);
  History history;
  for (const std::string& answer : history_) history.Add(answer);
  EditModel editor(&history, EditOptions{});
  KeyDecoder decoder;
  bool stale = false;  // the screen does not show the editor's state
  // Writes a drawing of the answer; the handlers learn the way to its end.
  auto draw =
      [&](std::string (LineRenderer::*how)(std::string_view, size_t, int)) {
        const int columns = Columns();
        out_.Write((renderer.*how)(editor.text(), editor.cursor(), columns));
        NoteWayToEnd(renderer, out_fd_, columns);
        stale = false;
      };
  for (;;) {
    decoder.Feed(pending_);
    pending_.clear();
    while (std::optional<DecodedKey> key = decoder.Next()) {
      bool lone_cr = key->key == EditKey::kEnter && key->text == "\r";
      switch (editor.Apply(*key)) {
        case EditModel::Outcome::kNone:
        case EditModel::Outcome::kListCandidates:  // no candidates offered
          break;
        case EditModel::Outcome::kRedraw:
          stale = true;
          break;
        case EditModel::Outcome::kClearScreen:
          draw(&LineRenderer::ClearScreen);
          break;
        case EditModel::Outcome::kAccept: {
          to_end_length = 0;  // the cursor leaves the answer now
          out_.Write(renderer.Finish(editor.text(), Columns()));
          if (lone_cr && decoder.empty()) {
            drop_line_feed_until_ =
                std::chrono::steady_clock::now() + kLineFeedAfterCr;
          }
          // The rest of a paste answers the questions that follow.
          std::string rest = editor.TakeRest();
          if (!rest.empty()) pending_ = "\x1b[200~" + rest + "\x1b[201~";
          pending_.append(decoder.buffered());
          TakeWhatIsReady();
          if (!editor.text().empty() &&
              (history_.empty() || history_.back() != editor.text())) {
            history_.push_back(editor.text());
          }
          line.text = editor.text();
          return line;
        }
        case EditModel::Outcome::kEndOfInput:
          if (stale) draw(&LineRenderer::Update);
          pending_.assign(decoder.buffered());
          TakeWhatIsReady();
          line.end = End::kEndOfInput;
          return line;
      }
    }

    // Input that is there already (the rest of a paste) is applied before
    // drawing: a large paste costs a few redraws, not one per character.
    Fill fill = FillPending(0);
    if (fill == Fill::kBytes) continue;
    if (fill != Fill::kFailed) {
      if (resumed) {
        resumed = 0;
        hold.Retake();
        draw(&LineRenderer::DrawAnew);
      }
      if (resized) {
        resized = 0;
        stale = true;
      }
      if (stale) draw(&LineRenderer::Update);
      fill = FillPending(decoder.WaitsForEscape() ? kRestOfKeyMs : -1);
      if (fill == Fill::kTimeout) decoder.EscapeTimedOut();
    }
    if (fill == Fill::kFailed) {
      // A terminal that hung up or failed gives nothing more: the run ends
      // instead of asking for ever.
      line.error = errno;
      line.end = End::kError;
      line.text = editor.text();
      return line;
    }
  }
}

LineEditor::Fill LineEditor::FillPending(int timeout_ms) {
  pollfd ready = {in_fd_, POLLIN, 0};
  int n = poll(&ready, 1, timeout_ms);
  if (n == 0) return Fill::kTimeout;
  if (n < 0) return errno == EINTR ? Fill::kNothing : Fill::kFailed;
  char buffer[4096];
  ssize_t got = read(in_fd_, buffer, sizeof buffer);
  if (got > 0) {
    std::string_view bytes(buffer, static_cast<size_t>(got));
    // The LF of a CR LF whose CR ended the last read comes at once; a LF
    // typed later is an Enter of its own.
    if (bytes.front() == '\n' &&
        std::chrono::steady_clock::now() < drop_line_feed_until_) {
      bytes.remove_prefix(1);
    }
    drop_line_feed_until_ = {};
    pending_.append(bytes);
    return Fill::kBytes;
  }
  if (got == 0) {
    errno = EIO;  // hung up
    return Fill::kFailed;
  }
  // EAGAIN: the descriptor is non-blocking and another reader was first.
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
    return Fill::kNothing;
  }
  return Fill::kFailed;
}

void LineEditor::TakeWhatIsReady() {
  // When more than the answer came (a paste, keys typed ahead), the rest of
  // it may still be on its way through the terminal: wait for a short quiet
  // gap then. A single Enter does not wait.
  while (FillPending(pending_.empty() ? 0 : kRestOfKeyMs) == Fill::kBytes) {
  }
}

int LineEditor::Columns() const {
  winsize size;
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return kDefaultColumns;
  }
  return size.ws_col;
}

}  // namespace commitform
