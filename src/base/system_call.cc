/*
 * Waits on one descriptor with ppoll, which swaps in any given signal mask atomically.
 */
#include "base/system_call.h"

#include <poll.h>

#include <ctime>

namespace commitform {

int WaitFor(int fd, short events, int timeout_ms, const sigset_t* wait_mask) {
  pollfd ready = {fd, events, 0};
  // 1500 ms gives 1 s and 500000000 ns.
  const timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  const int n = ppoll(&ready, 1, timeout_ms < 0 ? nullptr : &limit, wait_mask);
  return n <= 0 ? n : ready.revents;
}

}  // namespace commitform
