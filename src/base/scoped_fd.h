#ifndef COMMITFORM_BASE_SCOPED_FD_H_
#define COMMITFORM_BASE_SCOPED_FD_H_

#include <unistd.h>

namespace commitform {

// Owns one file descriptor (-1 for none) and closes it when it goes out of
// scope or is reset to another.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() { Reset(); }

  int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Hands the descriptor over: it is no longer closed here.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace commitform

#endif  // COMMITFORM_BASE_SCOPED_FD_H_
