#include "questionnaire/questions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/output.h"
#include "base/scoped_fd.h"
#include "questionnaire/commit_types.h"
#include "questionnaire/editor_line_source.h"
#include "questionnaire/input_reader.h"
#include "support/fd_test_util.h"

namespace commitform {
namespace {

using testing_util::Terminal;
using testing_util::WriteAll;

constexpr std::string_view kMenu =
    "[1] feat:\t新的功能\n"
    "[2] fix:\t修补错误\n"
    "[3] docs:\t文档修改\n"
    "[4] style:\t格式变化\n"
    "[5] refactor:\t重构代码\n"
    "[6] perf:\t性能提高\n"
    "[7] test:\t测试用例\n"
    "[8] chore:\t构建变动\n";
constexpr std::string_view kTypePrompt = "选择或输入一个提交类型(必填): ";
constexpr std::string_view kScopePrompt = "说明本次提交的影响范围(必填): ";
constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
constexpr std::string_view kBodyPrompt = "对本次提交进行完整描述(选填): ";
constexpr std::string_view kBreakingChangePrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";
constexpr std::string_view kClosesPrompt =
    "如果本次提交针对某个issue, 列出关闭的issues(选填): ";

std::string Repeat(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// What InputType writes for each time it asks.
std::string TypeRound() {
  return std::string(kMenu) + std::string(kTypePrompt) + "\n";
}

// Keeps every piece written as it was written, so that a prompt or menu line
// split into several writes, or joined with its neighbour, shows. A question
// that keeps asking without end would otherwise hang the test; past a bound
// that no test here comes near, the process stops with a message instead.
class RecordingOutput : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    std::string piece;
    for (std::string_view part : parts) piece.append(part);
    pieces_.push_back(std::move(piece));
    if (pieces_.size() > 10000) {
      std::fprintf(stderr, "a question keeps asking without end\n");
      std::abort();
    }
    if (on_extra_piece_ && pieces_.size() > expected_pieces_) {
      std::function<void()> call = std::move(on_extra_piece_);
      on_extra_piece_ = nullptr;
      call();
    }
  }
  // Calls `call` once, as soon as more than `count` pieces have been written.
  void OnExtraPiece(size_t count, std::function<void()> call) {
    expected_pieces_ = count;
    on_extra_piece_ = std::move(call);
  }
  const std::vector<std::string>& pieces() const { return pieces_; }
  std::string text() const {
    std::string all;
    for (const std::string& piece : pieces_) all += piece;
    return all;
  }

 private:
  std::vector<std::string> pieces_;
  size_t expected_pieces_ = 0;
  std::function<void()> on_extra_piece_;
};

// Questions answered from a pipe that ends after the given input, or from a
// pseudo-terminal.
class QuestionsTest : public testing::Test {
 protected:
  Console Piped(std::string_view input) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    read_end_.Reset(fds[0]);
    ScopedFd write_end(fds[1]);
    WriteAll(write_end.get(), input);
    reader_.emplace(read_end_.get());
    return {*reader_, out_};
  }

  // Questions answered at a new pseudo-terminal where `keys` have been typed,
  // followed by spare ends of input so that a question that reads too far
  // does not wait for ever. A question that writes more than `pieces` pieces
  // is asking more often than it should and would wait for ever as well: the
  // terminal is then hung up, so that it gives up. nullopt where this machine
  // offers no pseudo-terminal.
  std::optional<Console> AtTerminal(std::string_view keys, size_t pieces) {
    reader_.reset();
    terminal_.emplace();
    if (!terminal_->Open()) return std::nullopt;
    terminal_->Type(keys);
    terminal_->Type("\x04\x04\x04");
    out_ = RecordingOutput();
    out_.OnExtraPiece(pieces, [this] { terminal_->HangUp(); });
    reader_.emplace(terminal_->slave_fd());
    return Console{*reader_, out_};
  }

  // What the reader still holds after the questions asked.
  InputReader::Line Rest() { return reader_->ReadLine(); }

  ScopedFd read_end_;
  std::optional<Terminal> terminal_;
  std::optional<InputReader> reader_;
  RecordingOutput out_;
};

std::string TypeName(const CommitType* type) {
  return type == nullptr ? "(none)" : std::string(type->Name);
}

TEST_F(QuestionsTest, TypeIsAskedUntilAnAnswerPicksAnEntry) {
  struct Case {
    std::string_view input;
    std::string_view want;  // "(none)" when the input ends unanswered
    int rounds;             // how often the menu and prompt are shown
  };
  const Case cases[] = {
      {"1\n", "feat", 1},
      {"fix", "fix", 1},  // last line without a line feed
      {" 3 \n", "docs", 1},
      {"\t+03\r\n", "docs", 1},
      {"0000000000000000003\n", "docs", 1},
      {"refactor \n", "refactor", 1},
      {"\u3000chore\u00A0\n", "chore", 1},
      {"Feat\nFEAT\nfeat:\nfeat\n", "feat", 4},
      {"0\n-0\n+0\n9\n-1\n3.0\n0x3\n1_0\n３\n8\n", "chore", 10},
      {"\n\n7", "test", 3},
      // A byte order mark is no white space: the first answer is no number.
      {"\xEF\xBB\xBF"
       "3\n2\n",
       "fix", 2},
      // Input that ends for good gives up after the line feed.
      {"", "(none)", 1},
      {"\n", "(none)", 2},
      {"bogus\n", "(none)", 2},
      {"bogus", "(none)", 1},
      {"\xEF\xBB\xBF"
       "3",
       "(none)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "input " << testing::PrintToString(std::string(c.input)));
    out_ = RecordingOutput();
    EXPECT_EQ(TypeName(InputType(Piped(c.input))), c.want);
    EXPECT_EQ(out_.text(), Repeat(TypeRound(), c.rounds));
  }
}

TEST_F(QuestionsTest, TypeReturnsTheTableEntryItself) {
  EXPECT_EQ(InputType(Piped("5\n")), &CommitTypes[4]);
  EXPECT_EQ(InputType(Piped("perf\n")), &CommitTypes[5]);
}

// A text question: its name for the test's trace, the call and its prompt.
struct TextQuestion {
  std::string_view name;
  std::function<std::optional<std::string>(Console, const AnswerStart&)> ask;
  std::string_view prompt;
};

const TextQuestion kRequiredQuestions[] = {
    {"scope", InputScope, kScopePrompt},
    {"subject", InputSubject, kSubjectPrompt},
};

TEST_F(QuestionsTest, RequiredTextIsAskedUntilNotEmpty) {
  struct Case {
    std::string_view input;
    std::optional<std::string> want;
    int rounds;  // how often the prompt is shown
  };
  const Case cases[] = {
      {"core\n", "core", 1},
      {"  core  \r\n", "core", 1},
      {"\n \t\u3000\n\u00A0\r\ncore", "core", 4},
      {"two  words\n", "two  words", 1},
      {"a\rb\n", "a\rb", 1},
      {"core\xFF \n", "core\xFF", 1},
      {"\xEF\xBB\xBF\n", "\xEF\xBB\xBF", 1},
      {"\u200B\n", "\u200B", 1},
      {"", std::nullopt, 1},
      {"\n\n", std::nullopt, 3},
      {" \u3000\t", std::nullopt, 1},
  };
  for (const TextQuestion& question : kRequiredQuestions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << question.name << " input "
                   << testing::PrintToString(std::string(c.input)));
      out_ = RecordingOutput();
      EXPECT_EQ(question.ask(Piped(c.input), {}), c.want);
      EXPECT_EQ(out_.text(),
                Repeat(std::string(question.prompt) + "\n", c.rounds));
    }
  }
}

const TextQuestion kOptionalQuestions[] = {
    {"body", InputBody, kBodyPrompt},
    {"breaking change", InputBreakingChange, kBreakingChangePrompt},
    {"closes", InputCloses, kClosesPrompt},
};

// An optional question asks once, whatever the answer: the next line is left
// for the next question.
TEST_F(QuestionsTest, OptionalTextIsAskedOnceAndEmptyIsAbsent) {
  struct Case {
    std::string_view input;
    std::optional<std::string> want;
    std::string_view rest;  // the next line, still unread
  };
  const Case cases[] = {
      {"", std::nullopt, ""},
      {"\nnext\n", std::nullopt, "next\n"},
      {" \u00A0\t\u3000\u2028\r\nnext\n", std::nullopt, "next\n"},
      {"  body  text \r\nnext\n", "body  text", "next\n"},
      {"#12, #13\n\n", "#12, #13", "\n"},
      {"partial", "partial", ""},
  };
  for (const TextQuestion& question : kOptionalQuestions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << question.name << " input "
                   << testing::PrintToString(std::string(c.input)));
      out_ = RecordingOutput();
      EXPECT_EQ(question.ask(Piped(c.input), {}), c.want);
      EXPECT_EQ(out_.text(), std::string(question.prompt) + "\n");
      EXPECT_EQ(Rest().text, c.rest);
    }
  }
}

// Each menu line, prompt and line feed is a write of its own.
TEST_F(QuestionsTest, RunWithOnlyTheRequiredAnswersWritesEachPieceAlone) {
  Console console = Piped("1\ncore\ntypo\n\n\n\n");
  EXPECT_EQ(InputType(console), &CommitTypes[0]);
  EXPECT_EQ(InputScope(console), "core");
  EXPECT_EQ(InputSubject(console), "typo");
  EXPECT_EQ(InputBody(console), std::nullopt);
  EXPECT_EQ(InputBreakingChange(console), std::nullopt);
  EXPECT_EQ(InputCloses(console), std::nullopt);
  const std::vector<std::string> want = {
      "[1] feat:\t新的功能\n",
      "[2] fix:\t修补错误\n",
      "[3] docs:\t文档修改\n",
      "[4] style:\t格式变化\n",
      "[5] refactor:\t重构代码\n",
      "[6] perf:\t性能提高\n",
      "[7] test:\t测试用例\n",
      "[8] chore:\t构建变动\n",
      std::string(kTypePrompt),
      "\n",
      std::string(kScopePrompt),
      "\n",
      std::string(kSubjectPrompt),
      "\n",
      std::string(kBodyPrompt),
      "\n",
      std::string(kBreakingChangePrompt),
      "\n",
      std::string(kClosesPrompt),
      "\n",
  };
  EXPECT_EQ(out_.pieces(), want);
}

// Six answers pasted at once answer the six questions in turn, and a line
// ending in CR LF answers exactly as one ending in LF.
TEST_F(QuestionsTest, PastedAnswersAnswerTheQuestionsInTurn) {
  for (std::string_view eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(testing::Message()
                 << "line end " << testing::PrintToString(std::string(eol)));
    out_ = RecordingOutput();
    std::string input;
    for (std::string_view line : {" style ", "core", "fix  the typo",
                                  "long body", "breaks the API", "#12"}) {
      input.append(line).append(eol);
    }
    Console console = Piped(input);
    EXPECT_EQ(InputType(console), &CommitTypes[3]);
    EXPECT_EQ(InputScope(console), "core");
    EXPECT_EQ(InputSubject(console), "fix  the typo");
    EXPECT_EQ(InputBody(console), "long body");
    EXPECT_EQ(InputBreakingChange(console), "breaks the API");
    EXPECT_EQ(InputCloses(console), "#12");
    EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                               std::string(kSubjectPrompt) + "\n" +
                               std::string(kBodyPrompt) + "\n" +
                               std::string(kBreakingChangePrompt) + "\n" +
                               std::string(kClosesPrompt) + "\n");
  }
}

// The input ends before the short description: the run can go no further.
TEST_F(QuestionsTest, InputEndingMidRunLeavesTheNextRequiredAnswerMissing) {
  Console console = Piped("2\ncore");
  EXPECT_EQ(InputType(console), &CommitTypes[1]);
  EXPECT_EQ(InputScope(console), "core");
  EXPECT_EQ(InputSubject(console), std::nullopt);
  EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                             std::string(kSubjectPrompt) + "\n");
}

// A read error ends the input for good: no question asks again.
TEST_F(QuestionsTest, ReadErrorGivesUpAfterOneRound) {
  ScopedFd directory(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(directory.get(), 0) << std::strerror(errno);
  InputReader reader(directory.get());
  Console console{reader, out_};
  EXPECT_EQ(InputType(console), nullptr);
  EXPECT_EQ(InputScope(console), std::nullopt);
  EXPECT_EQ(InputSubject(console), std::nullopt);
  EXPECT_EQ(InputBody(console), std::nullopt);
  EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                             std::string(kSubjectPrompt) + "\n" +
                             std::string(kBodyPrompt) + "\n");
}

// At a terminal the end-of-input key (^D, typed as \x04) is no reason to
// give up: the required questions ask again and wait for the next line.
TEST_F(QuestionsTest, EndOfInputAtATerminalAsksTheTypeAgain) {
  std::optional<Console> console = AtTerminal(
      "\x04"
      "2\n",
      2 * 10);
  if (!console) GTEST_SKIP() << "no pseudo-terminal available";
  EXPECT_EQ(InputType(*console), &CommitTypes[1]);
  EXPECT_EQ(out_.text(), Repeat(TypeRound(), 2));
}

TEST_F(QuestionsTest, EndOfInputAtATerminalAsksRequiredTextAgain) {
  for (const TextQuestion& question : kRequiredQuestions) {
    SCOPED_TRACE(question.name);
    std::optional<Console> console = AtTerminal(
        "\x04 \n\x04"
        "core\n",
        4 * 2);
    if (!console) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(question.ask(*console, {}), "core");
    EXPECT_EQ(out_.text(), Repeat(std::string(question.prompt) + "\n", 4));
  }
}

// At a terminal the end-of-input key leaves an optional answer absent, and the
// next question waits for its own line.
TEST_F(QuestionsTest, EndOfInputAtATerminalLeavesAnOptionalAnswerAbsent) {
  std::optional<Console> console = AtTerminal("\x04#7\n", 2 * 2);
  if (!console) GTEST_SKIP() << "no pseudo-terminal available";
  EXPECT_EQ(InputBody(*console), std::nullopt);
  EXPECT_EQ(InputCloses(*console), "#7");
  EXPECT_EQ(out_.text(), std::string(kBodyPrompt) + "\n" +
                             std::string(kClosesPrompt) + "\n");
}

// Types `keys` at `terminal` as soon as the line editor has taken it (line
// mode off), on a thread of its own while the question waits: keys typed
// while the terminal still collects lines would be edited by the terminal.
// A question that never takes the terminal fails the test; the terminal is
// then hung up, so that nothing waits for ever.
std::thread TypeWhenEditing(Terminal& terminal, std::string keys) {
  return std::thread([&terminal, keys = std::move(keys)] {
    for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
      termios now;
      if (tcgetattr(terminal.slave_fd(), &now) != 0) break;
      if ((now.c_lflag & ICANON) == 0) {
        terminal.Type(keys);
        return;
      }
      usleep(1000);
    }
    ADD_FAILURE() << "the editor did not take the terminal";
    terminal.HangUp();
  });
}

// The line editor at a pseudo-terminal: keys typed ahead, editing keys among
// them, answer the questions in turn; CR LF is one line end, and a LF typed
// later a key of its own; and the terminal is as it was after each answer.
TEST_F(QuestionsTest, EditorAtATerminalAnswersFromKeysTypedAhead) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  termios found;
  ASSERT_EQ(tcgetattr(terminal.slave_fd(), &found), 0);
  EditorLineSource editor(terminal.slave_fd(), terminal.slave_fd());
  Console console{editor, out_};
  auto expect_settings_as_found = [&] {
    termios now;
    ASSERT_EQ(tcgetattr(terminal.slave_fd(), &now), 0);
    EXPECT_EQ(now.c_lflag, found.c_lflag);
    EXPECT_EQ(now.c_iflag, found.c_iflag);
    EXPECT_EQ(0, std::memcmp(now.c_cc, found.c_cc, sizeof now.c_cc));
  };

  // Backspace, Left, End and a key that edits nothing (F5) among the keys.
  std::thread typing =
      TypeWhenEditing(terminal, "1\rcrx\x7f\x1b[Do\x1b[Fe\x1b[15~\r\ntypo\r");
  EXPECT_EQ(InputType(console), &CommitTypes[0]);
  typing.join();
  expect_settings_as_found();
  EXPECT_EQ(InputScope(console), "core");
  EXPECT_EQ(InputSubject(console), "typo");
  expect_settings_as_found();

  // A LF that comes once the next question waits, well after the CR of the
  // last line end, is an Enter of its own: the body is left empty.
  typing = TypeWhenEditing(terminal, "\n");
  EXPECT_EQ(InputBody(console), std::nullopt);
  typing.join();
  typing = TypeWhenEditing(terminal, "#12\n");
  EXPECT_EQ(InputCloses(console), "#12");
  typing.join();
  expect_settings_as_found();
  EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                             std::string(kSubjectPrompt) + "\n" +
                             std::string(kBodyPrompt) + "\n" +
                             std::string(kClosesPrompt) + "\n");
}

// A terminal that hangs up ends the run instead of asking for ever.
TEST_F(QuestionsTest, EditorAtATerminalThatHangsUpGivesUp) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  EditorLineSource editor(terminal.slave_fd(), terminal.slave_fd());
  Console console{editor, out_};
  terminal.Type("co");
  out_.OnExtraPiece(0, [&] { terminal.HangUp(); });
  EXPECT_EQ(InputScope(console), std::nullopt);
  EXPECT_EQ(out_.text(), std::string(kScopePrompt) + "\n");
}

// Types `keys` at `terminal` once the line editor has taken it and hangs the
// terminal up once the editor has read them and waits for more.
std::thread TypeThenHangUp(Terminal& terminal, std::string keys) {
  return std::thread([&terminal, keys = std::move(keys)] {
    for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
      termios now;
      if (tcgetattr(terminal.slave_fd(), &now) == 0 &&
          (now.c_lflag & ICANON) == 0) {
        terminal.Type(keys);
        int unread = 1;
        while (ioctl(terminal.slave_fd(), FIONREAD, &unread) == 0 &&
               unread > 0) {
          usleep(1000);
        }
        usleep(50 * 1000);  // drawn, and waiting again
        break;
      }
      usleep(1000);
    }
    terminal.HangUp();
  });
}

// What was typed when the terminal hung up was never confirmed: no question
// takes it as its answer, and none asks again.
TEST_F(QuestionsTest, EditorDropsAHalfTypedAnswerWhenTheTerminalHangsUp) {
  std::vector<TextQuestion> questions(std::begin(kRequiredQuestions),
                                      std::end(kRequiredQuestions));
  questions.insert(questions.end(), std::begin(kOptionalQuestions),
                   std::end(kOptionalQuestions));
  for (const TextQuestion& question : questions) {
    SCOPED_TRACE(question.name);
    Terminal terminal;
    if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
    EditorLineSource editor(terminal.slave_fd(), terminal.slave_fd());
    out_ = RecordingOutput();
    Console console{editor, out_};
    std::thread typing = TypeThenHangUp(terminal, "half typed");
    EXPECT_EQ(question.ask(console, {}), std::nullopt);
    typing.join();
    EXPECT_TRUE(editor.HungUp());
    EXPECT_EQ(out_.text(), std::string(question.prompt) + "\n");
  }
}

// Answers from a script, as the editor gives them, for what the questions
// ask of their line source: how each answer is edited.
class ScriptedSource : public LineSource {
 public:
  explicit ScriptedSource(std::vector<std::string> lines)
      : lines_(std::move(lines)) {}

  Line ReadLine(std::string_view /*prompt*/,
                const EditOptions& options) override {
    asked_.push_back(options);
    Line line;
    if (next_ < lines_.size()) {
      line.text = lines_[next_++];
    } else {
      line.end = End::kEndOfInput;
    }
    return line;
  }
  bool IsTerminal() const override { return false; }
  bool EditsAnswers() const override { return true; }

  // The options of each answer asked for, in turn.
  const std::vector<EditOptions>& asked() const { return asked_; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::vector<EditOptions> asked_;
};

// The header's answers are one line each; the full description, the
// breaking change and the closed issues are paragraphs, which keep their
// inner line breaks.
TEST_F(QuestionsTest, EachQuestionSaysWhetherItsAnswerIsAParagraph) {
  ScriptedSource source({"1\n", "9\n", "fix\n", "core\n", "typo\n",
                         "line 1\nline 2\n", "gone\nfor good\n", "#1\n#2\n"});
  Console console{source, out_};
  EXPECT_EQ(InputType(console), &CommitTypes[0]);
  EXPECT_EQ(InputType(console), &CommitTypes[1]);
  EXPECT_EQ(InputScope(console), "core");
  EXPECT_EQ(InputSubject(console), "typo");
  EXPECT_EQ(InputBody(console), "line 1\nline 2");
  EXPECT_EQ(InputBreakingChange(console), "gone\nfor good");
  EXPECT_EQ(InputCloses(console), "#1\n#2");
  std::vector<bool> paragraphs;
  for (const EditOptions& options : source.asked()) {
    paragraphs.push_back(options.paragraph);
  }
  EXPECT_EQ(paragraphs, (std::vector<bool>{false, false, false, false, false,
                                           true, true, true}));
}

// Each question hands its start on to the editor every time it asks: the
// text and the completion source. The type's Tab completes the eight names
// unless told otherwise; the others complete nothing unless told.
TEST_F(QuestionsTest, EachQuestionStartsFromWhatItIsGiven) {
  ScriptedSource source(
      {"bogus\n", "feat\n", "\n", "core\n", "t\n", "\n", "\n", "\n", "x\n"});
  Console console{source, out_};
  auto listing = [](std::vector<std::string> list) {
    return [list] { return list; };
  };
  EXPECT_EQ(InputType(console, {"fix", nullptr}), &CommitTypes[0]);
  EXPECT_EQ(InputScope(console, {"ui", listing({"ui", "登录"})}), "core");
  EXPECT_EQ(InputSubject(console, {"typo", nullptr}), "t");
  EXPECT_EQ(InputBody(console, {"why\nbecause", nullptr}), std::nullopt);
  EXPECT_EQ(InputBreakingChange(console, {"gone", nullptr}), std::nullopt);
  EXPECT_EQ(InputCloses(console, {"#7", nullptr}), std::nullopt);
  EXPECT_EQ(InputType(console, {"", listing({"x"})}), nullptr);

  const std::vector<EditOptions>& asked = source.asked();
  std::vector<std::string> initial;
  for (const EditOptions& options : asked) initial.push_back(options.initial);
  EXPECT_EQ(initial,
            (std::vector<std::string>{"fix", "fix", "ui", "ui", "typo",
                                      "why\nbecause", "gone", "#7", "", ""}));
  ASSERT_EQ(asked.size(), 10u);
  const std::vector<std::string> names = {"feat",     "fix",  "docs", "style",
                                          "refactor", "perf", "test", "chore"};
  EXPECT_EQ(asked[0].candidates(), names);
  EXPECT_EQ(asked[1].candidates(), names);
  EXPECT_EQ(asked[2].candidates(), (std::vector<std::string>{"ui", "登录"}));
  EXPECT_EQ(asked[3].candidates(), (std::vector<std::string>{"ui", "登录"}));
  for (size_t i = 4; i < 8; ++i) EXPECT_FALSE(asked[i].candidates) << i;
  EXPECT_EQ(asked[8].candidates(), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace commitform
