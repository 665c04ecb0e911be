#include "questionnaire/input_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/system_call.h"

namespace commitform {
namespace {

// Waits until a terminal has input. A terminal may be set to return from a
// read at once with nothing (no minimum count, no timeout), which would read
// as the end-of-input key again and again. False when the terminal has hung
// up; a failed wait leaves it to the read to tell.
bool WaitForTerminalInput(int fd) {
  const int seen = RetryOnInterrupt([fd] { return WaitFor(fd, POLLIN, -1); });
  return seen < 0 || (seen & POLLHUP) == 0;
}

}  // namespace

InputReader::InputReader(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

InputReader::Line InputReader::ReadLine() {
  Line line;
  const bool terminal = IsTerminal();
  for (;;) {
    const char* unread = buffer_.get() + start_;
    size_t available = end_ - start_;
    if (const void* lf = std::memchr(unread, '\n', available)) {
      size_t taken =
          static_cast<size_t>(static_cast<const char*>(lf) - unread) + 1;
      line.text.append(unread, taken);
      start_ += taken;
      return line;
    }
    line.text.append(unread, available);
    start_ = end_ = 0;
    const bool hung_up = terminal && !WaitForTerminalInput(fd_);
    ssize_t n = RetryOnInterrupt(
        [this] { return read(fd_, buffer_.get(), kBufferSize); });
    if (n > 0) {
      end_ = static_cast<size_t>(n);
    } else if (n == 0 && hung_up) {
      // Every further read would end at once too: the input has ended for
      // good, told like the failed read other hung-up terminals give.
      line.end = End::kError;
      return line;
    } else if (n == 0) {
      line.end = End::kEndOfInput;
      return line;
    } else if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
               WaitReady(fd_, POLLIN)) {
      // Non-blocking input that has nothing yet has not ended.
      continue;
    } else {
      line.end = End::kError;
      return line;
    }
  }
}

bool InputReader::IsTerminal() const {
  if (terminal_ < 0) terminal_ = isatty(fd_) == 1 ? 1 : 0;
  return terminal_ == 1;
}

namespace {
// Constructed during static initialisation, before main.
InputReader standard_input(STDIN_FILENO);
}  // namespace

InputReader& StandardInput() { return standard_input; }

}  // namespace commitform
