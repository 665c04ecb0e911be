#include "questionnaire/input_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/wait_ready.h"

namespace commitform {

InputReader::InputReader(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}

InputReader::Line InputReader::ReadLine() {
  Line line;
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
    ssize_t n = read(fd_, buffer_.get(), kBufferSize);
    if (n > 0) {
      end_ = static_cast<size_t>(n);
    } else if (n == 0) {
      line.end = End::kEndOfInput;
      return line;
    } else if (errno == EINTR) {
      continue;
    } else if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
               WaitReady(fd_, POLLIN)) {
      // Non-blocking input that has nothing yet has not ended.
      continue;
    } else {
      line.end = End::kError;
      line.error = errno;
      return line;
    }
  }
}

bool InputReader::IsTerminal() const { return isatty(fd_) == 1; }

namespace {
// Constructed during static initialisation, before main.
InputReader standard_input(STDIN_FILENO);
}  // namespace

InputReader& StandardInput() { return standard_input; }

}  // namespace commitform
