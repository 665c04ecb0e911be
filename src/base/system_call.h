#ifndef COMMITFORM_BASE_SYSTEM_CALL_H_
#define COMMITFORM_BASE_SYSTEM_CALL_H_

#include <poll.h>
#include <signal.h>

#include <cerrno>

namespace commitform {

// Calls `call` again for as long as it fails with EINTR: a signal that came
// during a system call is no failure of it. For calls that tell a failure by
// -1 and errno, which the result keeps for the caller to read.
template <typename Call>
auto RetryOnInterrupt(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Waits until `fd` can take `events` (POLLIN, POLLOUT), or for `timeout_ms`
// (negative: with no limit), letting in only the signals that `wait_mask`
// does not block (nullptr: the mask stays as it is). The events seen, among
// them POLLHUP, POLLERR and POLLNVAL; 0 when the time has run out; -1 with
// errno set if the wait failed or was interrupted (EINTR), so that a caller
// that waits for a signal sees it.
int WaitFor(int fd, short events, int timeout_ms,
            const sigset_t* wait_mask = nullptr);

// Waits until a descriptor whose read or write would block (it is in
// non-blocking mode, a flag a parent may share) can take `events`. False,
// with errno set, if waiting itself failed; an interruption counts as ready,
// so the caller simply tries again.
inline bool WaitReady(int fd, short events) {
  return WaitFor(fd, events, -1) >= 0 || errno == EINTR;
}

}  // namespace commitform

#endif  // COMMITFORM_BASE_SYSTEM_CALL_H_
