#include "base/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/scoped_fd.h"
#include "base/system_call.h"

namespace commitform {

Status ReadWholeFile(const std::string& path, std::string* text) {
  ScopedFd fd(RetryOnInterrupt(
      [&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (fd.get() < 0) return Status::FromErrno("open", path, errno);
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n =
        RetryOnInterrupt([&] { return read(fd.get(), chunk, sizeof chunk); });
    if (n == 0) return Status::Ok();
    if (n < 0) return Status::FromErrno("read", path, errno);
    text->append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace commitform
