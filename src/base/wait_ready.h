#ifndef COMMITFORM_BASE_WAIT_READY_H_
#define COMMITFORM_BASE_WAIT_READY_H_

#include <poll.h>

#include <cerrno>

namespace commitform {

// Waits until a descriptor whose read or write would block (it is in
// non-blocking mode, a flag a parent may share) can take `events` (POLLIN or
// POLLOUT). False, with errno set, if waiting itself failed; an interruption
// counts as ready, so the caller simply tries again.
inline bool WaitReady(int fd, short events) {
  pollfd ready = {fd, events, 0};
  return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace commitform

#endif  // COMMITFORM_BASE_WAIT_READY_H_
