#include "questionnaire/questions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
#include "commit/message_parse.h"
#include "form/commit_types.h"
#include "form/message_fields.h"
#include "questionnaire/editor_line_source.h"
#include "questionnaire/input_reader.h"
#include "support/commit_print.h"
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

// What a question gave, as the tables below spell it: the answer, or how
// the question ended without one.
std::string Got(const Answer& answer) {
  switch (answer.outcome) {
    case Outcome::kAnswered:
      return answer.text;
    case Outcome::kInputEnded:
      return "(input ended)";
    case Outcome::kHungUp:
      return "(hung up)";
  }
  return "(no outcome)";
}

TEST_F(QuestionsTest, TypeIsAskedUntilAnAnswerPicksAnEntry) {
  struct Case {
    std::string_view input;
    std::string_view want;  // the name picked, or how the question ended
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
      {"", "(input ended)", 1},
      {"\n", "(input ended)", 2},
      {"bogus\n", "(input ended)", 2},
      {"bogus", "(input ended)", 1},
      {"\xEF\xBB\xBF"
       "3",
       "(input ended)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "input " << testing::PrintToString(std::string(c.input)));
    out_ = RecordingOutput();
    EXPECT_EQ(Got(InputType(Piped(c.input))), c.want);
    EXPECT_EQ(out_.text(), Repeat(TypeRound(), c.rounds));
  }
}

// A text question: its name for the test's trace, the call and its prompt.
struct TextQuestion {
  std::string_view name;
  std::function<Answer(Console, const AnswerStart&)> ask;
  std::string_view prompt;
};

const TextQuestion kRequiredQuestions[] = {
    {"scope", InputScope, kScopePrompt},
    {"subject", InputSubject, kSubjectPrompt},
};

TEST_F(QuestionsTest, RequiredTextIsAskedUntilNotEmpty) {
  struct Case {
    std::string_view input;
    std::string want;  // the answer, or how the question ended
    int rounds;        // how often the prompt is shown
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
      {"", "(input ended)", 1},
      {"\n\n", "(input ended)", 3},
      {" \u3000\t", "(input ended)", 1},
  };
  for (const TextQuestion& question : kRequiredQuestions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << question.name << " input "
                   << testing::PrintToString(std::string(c.input)));
      out_ = RecordingOutput();
      EXPECT_EQ(Got(question.ask(Piped(c.input), {})), c.want);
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

// An optional question asks once, whatever the answer, and an end of input
// is no reason to stop: the answer is absent (""). The next line is left for
// the next question.
TEST_F(QuestionsTest, OptionalTextIsAskedOnceAndEmptyIsAbsent) {
  struct Case {
    std::string_view input;
    std::string want;
    std::string_view rest;  // the next line, still unread
  };
  const Case cases[] = {
      {"", "", ""},
      {"\nnext\n", "", "next\n"},
      {" \u00A0\t\u3000\u2028\r\nnext\n", "", "next\n"},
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
      EXPECT_EQ(Got(question.ask(Piped(c.input), {})), c.want);
      EXPECT_EQ(out_.text(), std::string(question.prompt) + "\n");
      EXPECT_EQ(Rest().text, c.rest);
    }
  }
}

// Each menu line, prompt and line feed is a write of its own.
TEST_F(QuestionsTest, RunWithOnlyTheRequiredAnswersWritesEachPieceAlone) {
  const Answers answers = AskQuestions(Piped("1\ncore\ntypo\n\n\n\n"));
  EXPECT_EQ(answers.outcome, Outcome::kAnswered);
  EXPECT_EQ(answers.commit, (Commit{"feat", "core", "typo", "", "", ""}));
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
    const Answers answers = AskQuestions(Piped(input));
    EXPECT_EQ(answers.outcome, Outcome::kAnswered);
    EXPECT_EQ(answers.commit, (Commit{"style", "core", "fix  the typo",
                                      "long body", "breaks the API", "#12"}));
    EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                               std::string(kSubjectPrompt) + "\n" +
                               std::string(kBodyPrompt) + "\n" +
                               std::string(kBreakingChangePrompt) + "\n" +
                               std::string(kClosesPrompt) + "\n");
  }
}

// The input ends for good before a required answer: the run stops there,
// whichever question it is, and asks nothing after it. Before an optional
// answer it is no reason to stop: that answer is absent.
TEST_F(QuestionsTest, InputEndingBeforeARequiredAnswerStopsTheRun) {
  const std::string prompts[] = {
      TypeRound(),
      std::string(kScopePrompt) + "\n",
      std::string(kSubjectPrompt) + "\n",
      std::string(kBodyPrompt) + "\n",
      std::string(kBreakingChangePrompt) + "\n",
      std::string(kClosesPrompt) + "\n",
  };
  struct Case {
    std::string_view input;
    Outcome outcome;
    size_t asked;  // how many questions were asked
  };
  const Case cases[] = {
      {"", Outcome::kInputEnded, 1},
      {"2\n", Outcome::kInputEnded, 2},
      {"2\ncore", Outcome::kInputEnded, 3},
      {"2\ncore\ntypo", Outcome::kAnswered, 6},
      {"2\ncore\ntypo\nbody", Outcome::kAnswered, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "input " << testing::PrintToString(std::string(c.input)));
    out_ = RecordingOutput();
    const Answers answers = AskQuestions(Piped(c.input));
    EXPECT_EQ(answers.outcome, c.outcome);
    std::string want;
    for (size_t i = 0; i < c.asked; ++i) want += prompts[i];
    EXPECT_EQ(out_.text(), want);
  }
}

// A read error ends the input for good: no question asks again, and the run
// stops at the type.
TEST_F(QuestionsTest, ReadErrorGivesUpAfterOneRound) {
  ScopedFd directory(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(directory.get(), 0) << std::strerror(errno);
  InputReader reader(directory.get());
  Console console{reader, out_};
  EXPECT_EQ(Got(InputType(console)), "(input ended)");
  EXPECT_EQ(Got(InputScope(console)), "(input ended)");
  EXPECT_EQ(Got(InputBody(console)), "");
  EXPECT_EQ(AskQuestions(console).outcome, Outcome::kInputEnded);
  EXPECT_EQ(out_.text(), TypeRound() + std::string(kScopePrompt) + "\n" +
                             std::string(kBodyPrompt) + "\n" + TypeRound());
}

// At a terminal the end-of-input key (^D, typed as \x04) is no reason to
// give up: the required questions ask again and wait for the next line.
TEST_F(QuestionsTest, EndOfInputAtATerminalAsksTheTypeAgain) {
  std::optional<Console> console = AtTerminal(
      "\x04"
      "2\n",
      2 * 10);
  if (!console) GTEST_SKIP() << "no pseudo-terminal available";
  EXPECT_EQ(Got(InputType(*console)), "fix");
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
    EXPECT_EQ(Got(question.ask(*console, {})), "core");
    EXPECT_EQ(out_.text(), Repeat(std::string(question.prompt) + "\n", 4));
  }
}

// At a terminal the end-of-input key leaves an optional answer absent, and the
// next question waits for its own line.
TEST_F(QuestionsTest, EndOfInputAtATerminalLeavesAnOptionalAnswerAbsent) {
  std::optional<Console> console = AtTerminal("\x04#7\n", 2 * 2);
  if (!console) GTEST_SKIP() << "no pseudo-terminal available";
  EXPECT_EQ(Got(InputBody(*console)), "");
  EXPECT_EQ(Got(InputCloses(*console)), "#7");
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
  EXPECT_EQ(Got(InputType(console)), "feat");
  typing.join();
  expect_settings_as_found();
  EXPECT_EQ(Got(InputScope(console)), "core");
  EXPECT_EQ(Got(InputSubject(console)), "typo");
  expect_settings_as_found();

  // A LF that comes once the next question waits, well after the CR of the
  // last line end, is an Enter of its own: the body is left empty.
  typing = TypeWhenEditing(terminal, "\n");
  EXPECT_EQ(Got(InputBody(console)), "");
  typing.join();
  typing = TypeWhenEditing(terminal, "#12\n");
  EXPECT_EQ(Got(InputCloses(console)), "#12");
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
  EXPECT_EQ(Got(InputScope(console)), "(hung up)");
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
// takes it as its answer, none asks again, and the next read finds the
// terminal gone too.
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
    EXPECT_EQ(Got(question.ask(console, {})), "(hung up)");
    typing.join();
    EXPECT_EQ(Got(InputCloses(console)), "(hung up)");
    EXPECT_EQ(out_.text(), std::string(question.prompt) + "\n" +
                               std::string(kClosesPrompt) + "\n");
  }
}

// Answers from a script, as the editor gives them, for what the questions
// ask of their line source: how each answer is edited. From the read
// `hang_up_at` on, the terminal is gone.
class ScriptedSource : public LineSource {
 public:
  explicit ScriptedSource(std::vector<std::string> lines,
                          size_t hang_up_at = SIZE_MAX)
      : lines_(std::move(lines)), hang_up_at_(hang_up_at) {}

  Line ReadLine(std::string_view /*prompt*/,
                const EditOptions& options) override {
    asked_.push_back(options);
    Line line;
    if (asked_.size() > hang_up_at_) {
      line.end = End::kHungUp;
    } else if (next_ < lines_.size()) {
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
  size_t hang_up_at_;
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
  EXPECT_EQ(Got(InputType(console)), "feat");
  const Answers answers = AskQuestions(console);
  EXPECT_EQ(answers.commit, (Commit{"fix", "core", "typo", "line 1\nline 2",
                                    "gone\nfor good", "#1\n#2"}));
  std::vector<bool> paragraphs;
  for (const EditOptions& options : source.asked()) {
    paragraphs.push_back(options.paragraph);
  }
  EXPECT_EQ(paragraphs, (std::vector<bool>{false, false, false, false, false,
                                           true, true, true}));
}

// Each question hands its start on to the editor: the text the first time it
// asks (an answer refused is not offered again), the completion source every
// time. The type's Tab completes the eight names unless told otherwise; the
// others complete nothing unless told.
TEST_F(QuestionsTest, EachQuestionStartsFromWhatItIsGiven) {
  ScriptedSource source(
      {"bogus\n", "feat\n", "\n", "core\n", "t\n", "\n", "\n", "\n", "x\n"});
  Console console{source, out_};
  auto listing = [](std::vector<std::string> list) {
    return [list] { return list; };
  };
  AnswerStarts starts;
  starts.answers = {"fix", "ui", "typo", "why\nbecause", "gone", "#7"};
  starts.candidates[Field::kScope] = listing({"ui", "登录"});
  starts.editor_command = [] { return std::optional<std::string>("vi -n"); };
  const Answers answers = AskQuestions(console, starts);
  EXPECT_EQ(answers.outcome, Outcome::kAnswered);
  EXPECT_EQ(answers.commit, (Commit{"feat", "core", "t", "", "", ""}));
  EXPECT_EQ(Got(InputType(console, {"", listing({"x"}), nullptr})),
            "(input ended)");

  const std::vector<EditOptions>& asked = source.asked();
  std::vector<std::string> initial;
  for (const EditOptions& options : asked) initial.push_back(options.initial);
  EXPECT_EQ(initial,
            (std::vector<std::string>{"fix", "", "ui", "", "typo",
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
  // No message reader given: no paste is taken.
  for (const EditOptions& options : asked) EXPECT_FALSE(options.take_paste);
  // Every question of the run opens in the editor given.
  for (size_t i = 0; i < 8; ++i) {
    ASSERT_TRUE(asked[i].editor_command) << i;
    EXPECT_EQ(asked[i].editor_command(), "vi -n") << i;
  }
  EXPECT_FALSE(asked[8].editor_command);
}

// The first line's width, in the columns a terminal gives it, as the answers
// so far and the one being edited would lay it out.
TEST_F(QuestionsTest, MeasuresTheFirstLineAsItWouldBeRecorded) {
  using Tone = RowNote::Tone;
  const Commit so_far = {"feat", "登录", "", "", "", ""};
  const std::string forty_nine(49 - 12, 'x');  // after "feat(登录): "
  struct Case {
    Field field;
    std::string answer;
    RowNote want;
  };
  const Case kCases[] = {
      // "feat(" and "): ", and nothing yet of the short description.
      {Field::kScope, "ui", {"10", Tone::kPlain}},
      {Field::kScope, "", {"8", Tone::kPlain}},
      // Trimmed as it will be; each Chinese character two columns.
      {Field::kScope, " 登录模块\t", {"16", Tone::kPlain}},
      {Field::kSubject, "修复超时", {"20", Tone::kPlain}},
      {Field::kSubject, "e\u0301t\u00E9", {"15", Tone::kPlain}},
      {Field::kSubject, "\u3000修复 ", {"16", Tone::kPlain}},
      {Field::kSubject, forty_nine, {"49", Tone::kPlain}},
      {Field::kSubject, forty_nine + "x", {"50", Tone::kPlain}},
      {Field::kSubject, forty_nine + "xx", {"51", Tone::kWarning}},
      {Field::kSubject, forty_nine + "修", {"51", Tone::kWarning}},
      {Field::kSubject,
       forty_nine + std::string(23, 'x'),
       {"72", Tone::kWarning}},
      {Field::kSubject,
       forty_nine + std::string(24, 'x'),
       {"73", Tone::kAlarm}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HeaderWidthNote(so_far, c.field, c.answer), c.want) << c.answer;
  }
}

// The scope and the short description show the width beside them, from the
// answers given before; the other questions show nothing.
TEST_F(QuestionsTest, ShowsTheFirstLinesWidthWhileItsPartsAreEdited) {
  ScriptedSource source({"2\n", " 登录 \n", "修复超时\n", "\n", "\n", "\n"});
  const Answers answers = AskQuestions({source, out_});
  ASSERT_EQ(answers.outcome, Outcome::kAnswered);
  const std::vector<EditOptions>& asked = source.asked();
  ASSERT_EQ(asked.size(), kFieldCount);
  for (size_t i : {0, 3, 4, 5}) EXPECT_FALSE(asked[i].row_note) << i;
  ASSERT_TRUE(asked[1].row_note);
  ASSERT_TRUE(asked[2].row_note);
  // "fix(登录): 修复超时" is 19 columns.
  EXPECT_EQ(asked[1].row_note("登录").text, "11");
  EXPECT_EQ(asked[2].row_note("修复超时").text, "19");
}

// A hang-up at any question ends the run there, after answers given before
// it or not: nothing after it is asked, and the run says why it stopped.
TEST_F(QuestionsTest, HangUpAtAnyQuestionStopsTheRun) {
  for (size_t at = 0; at < kFieldCount; ++at) {
    SCOPED_TRACE(testing::Message() << "hang-up at question " << at + 1);
    ScriptedSource source(
        {"1\n", "core\n", "typo\n", "body\n", "gone\n", "#1\n"}, at);
    const Answers answers = AskQuestions({source, out_});
    EXPECT_EQ(answers.outcome, Outcome::kHungUp);
    EXPECT_EQ(source.asked().size(), at + 1);
  }
}

// At the type question, shows the editor's paste hook `paste` once, then
// gives every answer with Enter, which keeps its start, as the editor does
// ("x" where the start is empty, since some answers are required).
class PastingSource : public LineSource {
 public:
  explicit PastingSource(std::string paste) : paste_(std::move(paste)) {}

  Line ReadLine(std::string_view /*prompt*/,
                const EditOptions& options) override {
    starts_.push_back(options.initial);
    Line line;
    if (starts_.size() == 1 && options.take_paste) {
      taken_ = options.take_paste(paste_);
      line.text = taken_.value_or("1");  // not taken: entry 1 is typed
    } else {
      line.text = options.initial.empty() ? "x" : options.initial;
    }
    line.text += '\n';
    return line;
  }
  bool IsTerminal() const override { return true; }
  bool EditsAnswers() const override { return true; }

  // The start of each answer asked for, in turn.
  const std::vector<std::string>& starts() const { return starts_; }
  // What the paste made of the type's answer.
  const std::optional<std::string>& taken() const { return taken_; }

 private:
  std::string paste_;
  std::vector<std::string> starts_;
  std::optional<std::string> taken_;
};

// A paste at the type question that reads as a message of one of the types
// fills the starts of the questions, read as -amend's message is; any other
// paste leaves every start as it was. The run starts from texts as -amend
// gives them, to show which the paste takes the place of.
TEST_F(QuestionsTest, PastedHeaderFillsTheStarts) {
  const Commit before = {"", "旧范围", "旧描述", "旧正文", "旧变更", "#0"};
  struct Case {
    std::string_view name;
    std::string paste;
    std::optional<std::string> type;  // the type's answer after the paste
    Commit want;                      // the start of each question
  };
  const Case cases[] = {
      {"with scope",
       "fix(登录): 修复超时",
       "fix",
       {"", "登录", "修复超时", "旧正文", "旧变更", "#0"}},
      {"without scope",
       "feat: 导出为 CSV",
       "feat",
       {"", "", "导出为 CSV", "旧正文", "旧变更", "#0"}},
      {"Chinese scope with a slash",
       "refactor(核心/解析器): 拆分模块",
       "refactor",
       {"", "核心/解析器", "拆分模块", "旧正文", "旧变更", "#0"}},
      {"further lines",
       "docs(readme): 更新\n补充安装步骤。\n\n第二段\n",
       "docs",
       {"", "readme", "更新", "补充安装步骤。\n\n第二段", "旧变更", "#0"}},
      {"whole message",
       "perf(io): 批量写入\n\n减少系统调用\n\nBREAKING CHANGE: 接口改名\n\n"
       "Closes fix #9",
       "perf",
       {"", "io", "批量写入", "减少系统调用", "接口改名", "#9"}},
      {"unknown type", "build(deps): bump x", std::nullopt, before},
      {"type in capitals", "FIX(登录): 修复超时", std::nullopt, before},
      {"no header", "修复登录超时\n第二行", std::nullopt, before},
      {"number of a type", "2", std::nullopt, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PastingSource source(c.paste);
    AnswerStarts starts;
    starts.answers = before;
    // As the run reads a message, the commit side's reading.
    starts.read_message = ParseMessage;
    const Answers answers = AskQuestions({source, out_}, starts);
    EXPECT_EQ(answers.outcome, Outcome::kAnswered);
    EXPECT_EQ(source.taken(), c.type);
    ASSERT_EQ(source.starts().size(), kFieldCount);
    Commit got;
    for (size_t i = 0; i < kFieldCount; ++i) {
      got[kFields[i]] = source.starts()[i];
    }
    EXPECT_EQ(got, c.want);
    // Enter keeps each start: the type of the paste, or entry 1.
    EXPECT_EQ(answers.commit[Field::kType], c.type.value_or("feat"));
  }
}

}  // namespace
}  // namespace commitform
