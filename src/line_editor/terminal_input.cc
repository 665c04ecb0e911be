#include "line_editor/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_call.h"

namespace commitform {
namespace {

// How soon the LF of a CR LF comes when the two were read apart.
constexpr std::chrono::milliseconds kLineFeedAfterCr(1000);

}  // namespace

TerminalInput::Result TerminalInput::Read(int timeout_ms,
                                          const sigset_t* wait_mask) {
  start_ = length_ = 0;
  const int n = WaitFor(fd_, POLLIN, timeout_ms, wait_mask);
  if (n == 0) return Result::kTimeout;
  if (n < 0) {
    if (errno == EINTR) return Result::kInterrupted;
    error_ = errno;
    return Result::kFailed;
  }
  // A terminal that hung up may still offer what came before: it is not
  // read, as no answer may be taken from a terminal that is gone.
  if ((n & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return Result::kHungUp;
  }
  ssize_t got = read(fd_, buffer_, sizeof buffer_);
  if (got == 0 || (got < 0 && errno == EIO)) return Result::kHungUp;
  if (got < 0) {
    // EAGAIN: the descriptor is non-blocking and another reader was first.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      return Result::kInterrupted;
    }
    error_ = errno;
    return Result::kFailed;
  }
  length_ = static_cast<size_t>(got);
  if (buffer_[0] == '\n' &&
      std::chrono::steady_clock::now() < drop_line_feed_until_) {
    start_ = 1;
  }
  drop_line_feed_until_ = {};
  // Only that LF came: nothing for the editor.
  return start_ < length_ ? Result::kBytes : Result::kInterrupted;
}

void TerminalInput::DropLineFeedSoon() {
  drop_line_feed_until_ = std::chrono::steady_clock::now() + kLineFeedAfterCr;
}

}  // namespace commitform
