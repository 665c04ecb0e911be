#include "line_editor/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace commitform {

TerminalInput::Result TerminalInput::Read(int timeout_ms,
                                          const sigset_t* wait_mask,
                                          std::span<const int> others) {
  length_ = 0;
  others_ready_.fill(false);
  // Only the descriptors there are waited for: a lone input is one poll of
  // one descriptor, as before a plain read.
  pollfd fds[1 + kMaxOthers] = {{fd_, POLLIN, 0}};
  size_t waited_for[kMaxOthers] = {};  // which of `others` each is
  size_t count = 0;
  for (size_t i = 0; i < std::min(others.size(), kMaxOthers); ++i) {
    if (others[i] < 0) continue;
    waited_for[count] = i;
    fds[1 + count++] = {others[i], POLLIN, 0};
  }
  const pollfd& ready = fds[0];
  timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  int n = ppoll(fds, 1 + count, timeout_ms < 0 ? nullptr : &limit, wait_mask);
  if (n == 0) return Result::kTimeout;
  if (n < 0) {
    if (errno == EINTR) return Result::kInterrupted;
    error_ = errno;
    return Result::kFailed;
  }
  if (ready.revents == 0) {
    for (size_t i = 0; i < count; ++i) {
      others_ready_[waited_for[i]] = fds[1 + i].revents != 0;
    }
    return Result::kOtherReady;
  }
  // A terminal that hung up may still offer what came before: it is not
  // read, as no answer may be taken from a terminal that is gone.
  if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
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
  return Result::kBytes;
}

}  // namespace commitform
