#include "base/alarm.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

namespace commitform {

void Alarm::Stop() {
  if (sleeper_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    sleeper_.join();
  }
  read_.Reset();
  write_.Reset();
}

bool Alarm::Set(Clock::time_point at) {
  Stop();
  int ends[2];
  if (pipe(ends) != 0) return false;
  read_.Reset(ends[0]);
  write_.Reset(ends[1]);
  if (fcntl(read_.get(), F_SETFD, FD_CLOEXEC) != 0 ||
      fcntl(write_.get(), F_SETFD, FD_CLOEXEC) != 0) {
    Stop();
    return false;
  }
  stopping_ = false;
  // The thread starts with the mask it is made with: all signals blocked.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    sleeper_ = std::thread([this, at] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!wake_.wait_until(lock, at, [this] { return stopping_; })) {
        const char byte = 0;
        (void)!write(write_.get(), &byte, 1);
      }
    });
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!sleeper_.joinable()) {
    Stop();
    return false;
  }
  return true;
}

}  // namespace commitform
