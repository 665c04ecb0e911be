#include "questionnaire/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "base/scoped_fd.h"
#include "support/fd_test_util.h"

namespace commitform {
namespace {

using End = InputReader::End;
using testing_util::Pipe;
using testing_util::Terminal;

// An anonymous regular file. Appending does not move the read offset, so the
// reader can be handed the same descriptor.
class TempFile {
 public:
  TempFile() {
    std::string path = testing::TempDir() + "/input_reader_test_XXXXXX";
    fd_.Reset(mkstemp(path.data()));
    if (fd_.get() < 0) std::abort();
    unlink(path.c_str());
  }
  int fd() const { return fd_.get(); }
  void Append(std::string_view data) {
    struct stat st;
    ASSERT_EQ(fstat(fd_.get(), &st), 0);
    ASSERT_EQ(pwrite(fd_.get(), data.data(), data.size(), st.st_size),
              static_cast<ssize_t>(data.size()));
  }

 private:
  ScopedFd fd_;
};

// What one ReadLine gave, in a form that prints readably when a check fails.
struct Got {
  std::string text;
  End end;
  bool operator==(const Got&) const = default;
};

void PrintTo(const Got& got, std::ostream* os) {
  switch (got.end) {
    case End::kLineFeed:
      *os << "kLineFeed ";
      break;
    case End::kEndOfInput:
      *os << "kEndOfInput ";
      break;
    case End::kError:
      *os << "kError ";
      break;
    case End::kHungUp:
      *os << "kHungUp ";
      break;
  }
  *os << testing::PrintToString(got.text);
}

Got Next(InputReader& reader) {
  InputReader::Line line = reader.ReadLine();
  return {std::move(line.text), line.end};
}
Got Lf(std::string text) { return {std::move(text), End::kLineFeed}; }
Got Eof(std::string text) { return {std::move(text), End::kEndOfInput}; }

TEST(InputReaderTest, OnlyALineFeedEndsALine) {
  Pipe pipe;
  pipe.Write("a\rb\r\n\nc\r\rd\n\v\f x\x85\n\r");
  pipe.CloseWriter();
  InputReader reader(pipe.read_fd());
  EXPECT_EQ(Next(reader), Lf("a\rb\r\n"));
  EXPECT_EQ(Next(reader), Lf("\n"));
  EXPECT_EQ(Next(reader), Lf("c\r\rd\n"));
  EXPECT_EQ(Next(reader), Lf("\v\f x\x85\n"));
  EXPECT_EQ(Next(reader), Eof("\r"));
  EXPECT_EQ(Next(reader), Eof(""));
}

TEST(InputReaderTest, LastLineWithoutLineFeedEndsWithTheInput) {
  Pipe pipe;
  pipe.Write("fix");
  pipe.CloseWriter();
  InputReader reader(pipe.read_fd());
  EXPECT_EQ(Next(reader), Eof("fix"));
  EXPECT_EQ(Next(reader), Eof(""));
  EXPECT_EQ(Next(reader), Eof(""));
}

TEST(InputReaderTest, EmptyInputGivesAnEmptyEnd) {
  Pipe pipe;
  pipe.CloseWriter();
  InputReader reader(pipe.read_fd());
  EXPECT_EQ(Next(reader), Eof(""));
}

// Lines of every length around the buffer size come out whole, and the bytes
// after them are not lost or shifted.
TEST(InputReaderTest, LinesOfAnyLengthAreCollectedWhole) {
  constexpr size_t kSize = InputReader::kBufferSize;
  const size_t lengths[] = {0,         1,         kSize - 2, kSize - 1,
                            kSize,     kSize + 1, 2 * kSize, 3 * kSize + 17,
                            100 * 1000};
  for (size_t length : lengths) {
    SCOPED_TRACE(testing::Message() << "line length " << length);
    std::string line;
    for (size_t i = 0; i < length; ++i) {
      line.push_back(i % 97 == 96 ? '\r' : static_cast<char>('!' + i % 91));
    }
    TempFile file;
    file.Append(line + "\nnext\n" + line + "tail");
    InputReader reader(file.fd());
    Got got = Next(reader);
    EXPECT_EQ(got.text.size(), length + 1);
    EXPECT_TRUE(got == Lf(line + "\n"));
    EXPECT_EQ(Next(reader), Lf("next\n"));
    got = Next(reader);
    EXPECT_EQ(got.text.size(), length + 4);
    EXPECT_TRUE(got == Eof(line + "tail"));
  }
}

TEST(InputReaderTest, LongLineArrivingInPiecesThroughAPipe) {
  const std::string line(3 * InputReader::kBufferSize + 5, 'x');
  Pipe pipe;
  pipe.Write(line);
  pipe.Write("\nsecond\n");
  pipe.CloseWriter();
  InputReader reader(pipe.read_fd());
  Got got = Next(reader);
  EXPECT_EQ(got.text.size(), line.size() + 1);
  EXPECT_TRUE(got == Lf(line + "\n"));
  EXPECT_EQ(Next(reader), Lf("second\n"));
  EXPECT_EQ(Next(reader), Eof(""));
}

// Lines pasted at once are read in one go and then handed out one per call.
// The writer is closed after the first call: lines still held by the reader
// must come out before the end of input does.
TEST(InputReaderTest, LinesReadTogetherAnswerSuccessiveCalls) {
  Pipe pipe;
  pipe.Write("core\ntypo fix\nlonger body text\n");
  InputReader reader(pipe.read_fd());
  EXPECT_EQ(Next(reader), Lf("core\n"));
  pipe.CloseWriter();
  EXPECT_EQ(Next(reader), Lf("typo fix\n"));
  EXPECT_EQ(Next(reader), Lf("longer body text\n"));
  EXPECT_EQ(Next(reader), Eof(""));
}

// After an end of input the next call reads again and gets whatever has
// arrived since.
TEST(InputReaderTest, EndOfInputIsNotRemembered) {
  TempFile file;
  file.Append("one\n");
  InputReader reader(file.fd());
  EXPECT_EQ(Next(reader), Lf("one\n"));
  EXPECT_EQ(Next(reader), Eof(""));
  file.Append("two\nthr");
  EXPECT_EQ(Next(reader), Lf("two\n"));
  EXPECT_EQ(Next(reader), Eof("thr"));
  file.Append("ee\n");
  EXPECT_EQ(Next(reader), Lf("ee\n"));
  EXPECT_EQ(Next(reader), Eof(""));
}

// At a terminal ^D makes a read return nothing, and reading goes on after it.
// The input typed in these tests ends in spare ^Ds, at which a reader that
// reads too far stops instead of waiting for ever.
TEST(InputReaderTest, EndOfInputAtATerminalIsFollowedByMoreInput) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  terminal.Type("\x04scope\n\x04\x04\x04");
  InputReader reader(terminal.slave_fd());
  EXPECT_TRUE(reader.IsTerminal());
  EXPECT_EQ(Next(reader), Eof(""));
  EXPECT_EQ(Next(reader), Lf("scope\n"));
  EXPECT_EQ(Next(reader), Eof(""));
}

// ^D after some text hands that text over without ending the input: the line
// goes on until its line feed.
TEST(InputReaderTest, TextBeforeEndOfInputAtATerminalStaysInTheLine) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  terminal.Type(
      "abc\x04"
      "def\n\x04\x04\x04");
  InputReader reader(terminal.slave_fd());
  EXPECT_EQ(Next(reader), Lf("abcdef\n"));
  EXPECT_EQ(Next(reader), Eof(""));
}

// Reads one line on a thread of its own, so that the test can type, or hang
// up, while the reader waits.
class BackgroundRead {
 public:
  explicit BackgroundRead(InputReader& reader)
      : result_(std::async(std::launch::async,
                           [&reader] { return Next(reader); })) {}
  Got Get() { return result_.get(); }

 private:
  std::future<Got> result_;
};

// A terminal set to return from a read at once, with nothing when nothing was
// typed, must not give an end of input for that: the reader waits for input.
// (Typed only after a pause; a reader that does not wait has returned by
// then.)
TEST(InputReaderTest, TerminalThatReturnsNothingAtOnceIsWaitedOn) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  termios mode;
  ASSERT_EQ(tcgetattr(terminal.slave_fd(), &mode), 0);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  ASSERT_EQ(tcsetattr(terminal.slave_fd(), TCSANOW, &mode), 0);
  InputReader reader(terminal.slave_fd());
  BackgroundRead read(reader);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  terminal.Type("scope\n");
  EXPECT_EQ(read.Get(), Lf("scope\n"));
}

// A terminal that hangs up while the reader waits gives an end of input at
// every read from then on: the input has ended for good, which only a failed
// read tells. The reader has taken "abc" (handed over by ^D) when the terminal
// hangs up, so it is known to be waiting inside the call by then.
TEST(InputReaderTest, TerminalHangingUpEndsTheInputForGood) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal available";
  terminal.Type("abc\x04");
  pollfd typed = {terminal.slave_fd(), POLLIN, 0};
  ASSERT_EQ(poll(&typed, 1, -1), 1);
  InputReader reader(terminal.slave_fd());
  BackgroundRead read(reader);
  int unread;
  while (ioctl(terminal.slave_fd(), FIONREAD, &unread) == 0 && unread > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  terminal.HangUp();
  EXPECT_EQ(read.Get(), (Got{"abc", End::kError}));
}

TEST(InputReaderTest, PipesAndFilesAreNoTerminal) {
  Pipe pipe;
  EXPECT_FALSE(InputReader(pipe.read_fd()).IsTerminal());
  TempFile file;
  EXPECT_FALSE(InputReader(file.fd()).IsTerminal());
}

TEST(InputReaderTest, ReadFailureIsReported) {
  ScopedFd directory(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(directory.get(), 0) << std::strerror(errno);
  InputReader from_directory(directory.get());
  EXPECT_EQ(Next(from_directory), (Got{"", End::kError}));
  // Not remembered either: the next call tries again and fails again.
  EXPECT_EQ(Next(from_directory), (Got{"", End::kError}));

  InputReader from_closed(-1);
  EXPECT_EQ(Next(from_closed), (Got{"", End::kError}));
}

}  // namespace
}  // namespace commitform
