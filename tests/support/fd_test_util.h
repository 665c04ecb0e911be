#ifndef COMMITFORM_TESTS_SUPPORT_FD_TEST_UTIL_H_
#define COMMITFORM_TESTS_SUPPORT_FD_TEST_UTIL_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/scoped_fd.h"

// Descriptor helpers shared by the unit tests that feed input to a reader.
namespace commitform::testing_util {

// Writes all of `data` to `fd`; a failed write fails the current test.
inline void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    ASSERT_GT(n, 0) << std::strerror(errno);
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// A pipe whose read end feeds the reader under test.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    reader_.Reset(fds[0]);
    writer_.Reset(fds[1]);
  }
  int read_fd() const { return reader_.get(); }
  int write_fd() const { return writer_.get(); }
  void Write(std::string_view data) { WriteAll(writer_.get(), data); }
  void CloseWriter() { writer_.Reset(); }

 private:
  ScopedFd reader_;
  ScopedFd writer_;
};

// A pseudo-terminal in canonical mode without echo: what is written to the
// master is read line by line from the slave, and ^D at the start of a line
// is an end of input that the next read gets past.
class Terminal {
 public:
  // False when this machine offers no pseudo-terminals.
  bool Open() {
    master_.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master_.get() < 0 || grantpt(master_.get()) != 0 ||
        unlockpt(master_.get()) != 0) {
      return false;
    }
    const char* name = ptsname(master_.get());
    if (name == nullptr) return false;
    slave_.Reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave_.get() < 0) return false;
    termios mode;
    if (tcgetattr(slave_.get(), &mode) != 0) return false;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return tcsetattr(slave_.get(), TCSANOW, &mode) == 0;
  }
  int slave_fd() const { return slave_.get(); }
  // What was written to the terminal: the other side of slave_fd().
  int master_fd() const { return master_.get(); }
  void Type(std::string_view keys) { WriteAll(master_.get(), keys); }
  // From now on every read gives an end of input and the slave is no longer a
  // terminal.
  void HangUp() { master_.Reset(); }

 private:
  ScopedFd master_;
  ScopedFd slave_;
};

}  // namespace commitform::testing_util

#endif  // COMMITFORM_TESTS_SUPPORT_FD_TEST_UTIL_H_
