#include "line_editor/line_editor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "line_editor/confirm_gate.h"
#include "support/fd_test_util.h"
#include "support/virtual_terminal.h"

namespace commitform {
namespace {

using testing_util::Pipe;
using testing_util::Terminal;

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// What has been written to the terminal since the last call, without
// waiting.
std::string Written(const Terminal& terminal) {
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd ready = {terminal.master_fd(), POLLIN, 0};
    if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLIN) == 0) return out;
    const ssize_t got = read(terminal.master_fd(), buffer, sizeof buffer);
    if (got <= 0) return out;
    out.append(buffer, static_cast<size_t>(got));
  }
}

// The same without the paste mode switches, for the virtual terminal.
std::string Drawn(std::string bytes) {
  for (std::string_view mode : {kPasteOn, kPasteOff}) {
    for (size_t at; (at = bytes.find(mode)) != std::string::npos;) {
      bytes.erase(at, mode.size());
    }
  }
  return bytes;
}

void WriteTo(const Terminal& terminal, std::string_view text) {
  ASSERT_EQ(write(terminal.slave_fd(), text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
}

termios Settings(const Terminal& terminal) {
  termios now{};
  EXPECT_EQ(tcgetattr(terminal.slave_fd(), &now), 0);
  return now;
}

void ExpectSettingsAsFound(const Terminal& terminal, const termios& found) {
  const termios now = Settings(terminal);
  EXPECT_EQ(now.c_lflag, found.c_lflag);
  EXPECT_EQ(now.c_iflag, found.c_iflag);
}

// A gate that the test decides by writing into a pipe: 'o' opens it, 'c'
// closes it.
class PipeGate : public ConfirmGate {
 public:
  PipeGate() { fcntl(pipe_.read_fd(), F_SETFL, O_NONBLOCK); }

  int fd() const override {
    return state_ == State::kPending ? pipe_.read_fd() : -1;
  }
  State Continue() override {
    char c;
    if (state_ == State::kPending && read(pipe_.read_fd(), &c, 1) == 1) {
      state_ = c == 'o' ? State::kOpen : State::kClosed;
    }
    return state_;
  }

  void Decide(char c) { pipe_.Write(std::string_view(&c, 1)); }
  // Decides on a thread of its own after `ms`; `decided` tells when.
  std::thread DecideLater(char c, int ms, std::atomic<bool>& decided) {
    return std::thread([this, c, ms, &decided] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      decided = true;
      Decide(c);
    });
  }

 private:
  Pipe pipe_;
  State state_ = State::kPending;
};

class LineEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!terminal_.Open()) GTEST_SKIP() << "no pseudo-terminal available";
    found_ = Settings(terminal_);
  }

  Terminal terminal_;
  termios found_{};
};

// Held from the start, the terminal neither echoes nor edits the keys typed
// before the first question, and they are its answer: text, a Ctrl-U and a
// paste among them. It stays held from answer to answer until GiveBack, or
// the editor's end when no answer comes.
TEST_F(LineEditorTest, HeldFromTheStartKeysTypedAheadAreTheFirstAnswer) {
  termios echoing = found_;
  echoing.c_lflag |= ECHO;
  ASSERT_EQ(tcsetattr(terminal_.slave_fd(), TCSANOW, &echoing), 0);
  found_ = echoing;
  {
    LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
    ASSERT_TRUE(editor.HoldNow());
    const termios held = Settings(terminal_);
    EXPECT_EQ(held.c_lflag & (ICANON | ECHO | ISIG), 0u);
    terminal_.Type(
        "zz\x15"
        "fe\x1b[200~at\x1b[201~\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Written(terminal_), kPasteOn);  // nothing echoed

    WriteTo(terminal_, "p: ");
    LineEditor::EditedLine answer = editor.ReadLine("p: ", {});
    EXPECT_EQ(answer.end, LineEditor::End::kEnter);
    EXPECT_EQ(answer.text, "feat");
    EXPECT_EQ(Settings(terminal_).c_lflag & (ICANON | ECHO | ISIG), 0u);
    editor.GiveBack();
    ExpectSettingsAsFound(terminal_, found_);

    ASSERT_TRUE(editor.HoldNow());
    editor.GiveBack();
    ExpectSettingsAsFound(terminal_, found_);
    ASSERT_TRUE(editor.HoldNow());
  }
  ExpectSettingsAsFound(terminal_, found_);
  EXPECT_TRUE(Written(terminal_).ends_with(kPasteOff));
}

// An Enter typed at once after the last one, before the next prompt, is an
// Enter of its own: the terminal is still held, so it comes as a CR, not as
// the LF the terminal's own line mode makes of a CR, which would pass for
// the rest of a CR LF.
TEST_F(LineEditorTest, AnEnterTypedBetweenAnswersIsNotLost) {
  LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
  ASSERT_TRUE(editor.HoldNow());
  terminal_.Type("a\r");
  LineEditor::EditedLine first = editor.ReadLine("p: ", {});
  EXPECT_EQ(first.text, "a");
  terminal_.Type("\r");
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal_.Type("b\r");
    // Where the Enter was lost, the third answer is this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    terminal_.Type("c\r");
  });
  LineEditor::EditedLine second = editor.ReadLine("p: ", {});
  LineEditor::EditedLine third = editor.ReadLine("p: ", {});
  later.join();
  EXPECT_EQ(second.end, LineEditor::End::kEnter);
  EXPECT_EQ(second.text, "");
  EXPECT_EQ(third.text, "b");
  editor.GiveBack();
  ExpectSettingsAsFound(terminal_, found_);
}

// While the gate is pending an Enter waits; once it opens the answer is
// confirmed as it was at the Enter, and the keys typed after it answer what
// follows. A gate open already lets an Enter act at once.
TEST_F(LineEditorTest, AnEnterWaitsForTheGateToOpen) {
  LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
  PipeGate gate;
  EditOptions gated;
  gated.confirm_gate = &gate;
  ASSERT_TRUE(editor.HoldNow());
  terminal_.Type("fix\rcore\r");
  std::atomic<bool> opened = false;
  std::thread opening = gate.DecideLater('o', 200, opened);
  LineEditor::EditedLine answer = editor.ReadLine("p: ", gated);
  EXPECT_TRUE(opened);
  opening.join();
  EXPECT_EQ(answer.end, LineEditor::End::kEnter);
  EXPECT_EQ(answer.text, "fix");
  answer = editor.ReadLine("q: ", {});
  EXPECT_EQ(answer.text, "core");

  PipeGate open;
  open.Decide('o');
  gated.confirm_gate = &open;
  ASSERT_TRUE(editor.HoldNow());
  terminal_.Type("ok\r");
  answer = editor.ReadLine("p: ", gated);
  EXPECT_EQ(answer.end, LineEditor::End::kEnter);
  EXPECT_EQ(answer.text, "ok");
  editor.GiveBack();
  ExpectSettingsAsFound(terminal_, found_);
}

// A gate that closes ends the answer unconfirmed, whether or not an Enter
// waits, and erases what was drawn for it (a candidate list included) and
// the rows above the prompt that the question names, leaving the cursor
// where they began.
TEST_F(LineEditorTest, AGateThatClosesErasesTheQuestion) {
  for (std::string_view keys : {"", "fi", "fix\r", "al\t\t"}) {
    SCOPED_TRACE(testing::Message() << "keys: " << keys);
    Terminal terminal;
    ASSERT_TRUE(terminal.Open());
    LineEditor editor(terminal.slave_fd(), terminal.slave_fd());
    ASSERT_TRUE(editor.HoldNow());
    WriteTo(terminal, "before\nmenu 1\nmenu 2\np: ");
    PipeGate gate;
    EditOptions options;
    options.confirm_gate = &gate;
    options.rows_above = 2;
    options.candidates = [] {
      return std::vector<std::string>{"alpha", "alpine", "altitude"};
    };
    terminal.Type(keys);
    std::atomic<bool> closed = false;
    std::thread closing = gate.DecideLater('c', 150, closed);
    LineEditor::EditedLine answer = editor.ReadLine("p: ", options);
    closing.join();
    EXPECT_EQ(answer.end, LineEditor::End::kGateClosed);
    EXPECT_EQ(answer.text, "");
    VirtualTerminal screen(80);
    screen.Write(Drawn(Written(terminal)));
    EXPECT_EQ(screen.Screen(), std::vector<std::string>{"before"});
    EXPECT_EQ(screen.cursor(), (Position{1, 0}));
    ExpectSettingsAsFound(terminal, found_);
  }
}

// Enter acts at once. A LF that comes right after its CR (the rest of a CR
// LF line end) is dropped when it comes, in the same read or a later one;
// a LF that comes half a second later is an Enter of its own.
TEST_F(LineEditorTest, EnterActsAtOnceAndALineFeedRightAfterItIsDropped) {
  const struct {
    std::string_view first;  // typed before the first answer
    int lf_after_ms;         // -1: no LF typed after it
    std::vector<std::string> want;
  } kCases[] = {
      {"x\r\ny\r", -1, {"x", "y"}},
      {"x\r", 0, {"x", "y"}},
      {"x\r", 500, {"x", "", "y"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "LF after " << c.lf_after_ms << " ms");
    LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
    ASSERT_TRUE(editor.HoldNow());
    terminal_.Type(c.first);
    std::vector<std::string> got = {editor.ReadLine("p: ", {}).text};
    // The LF was not waited for: it is typed only once the answer is in.
    ASSERT_TRUE(editor.HoldNow());
    if (c.lf_after_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.lf_after_ms));
      terminal_.Type("\ny\r");
    }
    while (got.size() < c.want.size()) {
      got.push_back(editor.ReadLine("p: ", {}).text);
    }
    EXPECT_EQ(got, c.want);
    Written(terminal_);
  }
}

// The status of `pid` once it ends (or stops, with WUNTRACED in `flags`);
// a child that does neither within 10 s is killed and fails the test.
int WaitForChild(pid_t pid, int flags) {
  int status = 0;
  for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
    if (waitpid(pid, &status, flags | WNOHANG) == pid) return status;
    usleep(1000);
  }
  ADD_FAILURE() << "the child did not end or stop";
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return status;
}

// Held from the start, the terminal is given back however the process ends
// or stops in the gap before the first answer: a signal that ends it gives
// the terminal back first; a stop that comes then acts once the first
// answer waits, gives the terminal back, and after the continue the answer
// goes on with the terminal held again.
TEST_F(LineEditorTest, ASignalBeforeTheFirstAnswerGivesTheTerminalBack) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGTSTP}) {
    SCOPED_TRACE(testing::Message() << "signal " << signal_number);
    Pipe held, go_on;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own, whose parent is in another group of the same
      // session: a stop is not discarded as in an orphaned group.
      setpgid(0, 0);
      signal(signal_number, SIG_DFL);
      LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
      if (!editor.HoldNow()) _exit(2);
      if (write(held.write_fd(), "h", 1) != 1) _exit(2);
      char c;
      if (read(go_on.read_fd(), &c, 1) != 1) _exit(2);
      const bool ok = editor.ReadLine("p: ", {}).text == "ok";
      editor.GiveBack();
      _exit(ok ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(held.read_fd(), &c, 1), 1);
    EXPECT_EQ(Settings(terminal_).c_lflag & (ICANON | ECHO), 0u);
    kill(child, signal_number);
    if (signal_number != SIGTSTP) {
      const int status = WaitForChild(child, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
          << status;
      ExpectSettingsAsFound(terminal_, found_);
      EXPECT_TRUE(Written(terminal_).ends_with(kPasteOff));
      continue;
    }
    go_on.Write("g");
    int status = WaitForChild(child, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    ExpectSettingsAsFound(terminal_, found_);
    EXPECT_TRUE(Written(terminal_).ends_with(kPasteOff));
    kill(child, SIGCONT);
    for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
      if ((Settings(terminal_).c_lflag & ICANON) == 0) break;
      usleep(1000);
    }
    terminal_.Type("ok\r");
    status = WaitForChild(child, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectSettingsAsFound(terminal_, found_);
  }
}

// A terminal that hangs up while an Enter waits for the gate: nothing was
// confirmed.
TEST_F(LineEditorTest, AHangUpWhileAnEnterWaitsConfirmsNothing) {
  LineEditor editor(terminal_.slave_fd(), terminal_.slave_fd());
  PipeGate gate;
  EditOptions gated;
  gated.confirm_gate = &gate;
  ASSERT_TRUE(editor.HoldNow());
  terminal_.Type("fix\r");
  std::thread hanging_up([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal_.HangUp();
  });
  LineEditor::EditedLine answer = editor.ReadLine("p: ", gated);
  hanging_up.join();
  EXPECT_EQ(answer.end, LineEditor::End::kHungUp);
  EXPECT_EQ(answer.text, "");
}

}  // namespace
}  // namespace commitform
