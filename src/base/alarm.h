#ifndef COMMITFORM_BASE_ALARM_H_
#define COMMITFORM_BASE_ALARM_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/scoped_fd.h"

namespace commitform {

// A descriptor that becomes readable at a chosen moment, for a wait that
// waits only for descriptors (the line editor's). A thread of its own
// sleeps until then, with every signal blocked, so that signals still reach
// the thread that waits.
class Alarm {
 public:
  using Clock = std::chrono::steady_clock;

  Alarm() = default;
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;
  ~Alarm() { Stop(); }

  // Readable from `at` on (at once if it has passed), until set again. False
  // where no descriptor or thread could be had; fd() is then -1.
  bool Set(Clock::time_point at);
  int fd() const { return read_.get(); }

 private:
  void Stop();

  ScopedFd read_;
  ScopedFd write_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread sleeper_;
};

}  // namespace commitform

#endif  // COMMITFORM_BASE_ALARM_H_
