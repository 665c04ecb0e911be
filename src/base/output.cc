#include "base/output.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/system_call.h"

namespace commitform {

void FdOutput::WriteParts(std::initializer_list<std::string_view> parts) {
  last_write_failed_ = false;
  std::vector<iovec> iov;
  iov.reserve(parts.size());
  for (std::string_view part : parts) {
    if (!part.empty()) {
      iov.push_back({const_cast<char*>(part.data()), part.size()});
    }
  }
  size_t first = 0;
  while (first < iov.size()) {
    // Linux caps one writev at IOV_MAX entries; we never come near it.
    ssize_t n = RetryOnInterrupt([&] {
      return writev(fd_, &iov[first], static_cast<int>(iov.size() - first));
    });
    if (n < 0) {
      // A non-blocking descriptor (the flag belongs to the open file, which
      // a parent may share) must not lose output: wait until it takes more.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
          WaitReady(fd_, POLLOUT)) {
        continue;
      }
      last_write_failed_ = true;
      return;
    }
    auto written = static_cast<size_t>(n);
    while (first < iov.size() && written >= iov[first].iov_len) {
      written -= iov[first].iov_len;
      ++first;
    }
    if (first < iov.size()) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + written;
      iov[first].iov_len -= written;
    }
  }
}

FdOutput& StandardOutput() {
  static FdOutput out(STDOUT_FILENO);
  return out;
}

FdOutput& StandardError() {
  static FdOutput err(STDERR_FILENO);
  return err;
}

}  // namespace commitform
