#include "commit/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "base/scoped_fd.h"
#include "base/system_call.h"

namespace commitform {

BoundedRead ReadRegularFile(const std::string& path, size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO with no writer must not wait. O_NOFOLLOW: a
  // link is not followed to whatever it names (a device, say).
  ScopedFd fd(RetryOnInterrupt([&] {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  }));
  if (fd.get() < 0) {
    return {errno == ELOOP ? BoundedRead::Kind::kNotRegular
                           : BoundedRead::Kind::kAbsent,
            {}};
  }
  struct stat info;
  if (fstat(fd.get(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) return {BoundedRead::Kind::kNotRegular, {}};
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) >
                              static_cast<unsigned long long>(max_bytes)) {
    return {BoundedRead::Kind::kTooLarge, {}};
  }
  BoundedRead file{BoundedRead::Kind::kRead, {}};
  file.bytes.reserve(static_cast<size_t>(info.st_size));
  // The size may have changed since fstat: a file that grew past the bound
  // is still too large, and is found so by reading one byte beyond it.
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n =
        RetryOnInterrupt([&] { return read(fd.get(), chunk, sizeof chunk); });
    if (n == 0) return file;
    if (n < 0) return {};
    if (file.bytes.size() + static_cast<size_t>(n) > max_bytes) {
      return {BoundedRead::Kind::kTooLarge, {}};
    }
    file.bytes.append(chunk, static_cast<size_t>(n));
  }
}

Status ReplaceFile(const std::string& path, std::string_view bytes,
                   const RandomSource& random) {
  std::string temp;
  ScopedFd fd;
  for (int attempt = 0; fd.get() < 0; ++attempt) {
    const std::optional<uint32_t> number = random();
    if (!number) return Status::FromErrno("getentropy", path, errno);
    temp = path + ".new." + std::to_string(*number);
    fd.Reset(RetryOnInterrupt([&] {
      return open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }));
    if (fd.get() < 0 && (errno != EEXIST || attempt >= 100)) {
      return Status::FromErrno("open", temp, errno);
    }
  }
  Status status = Status::Ok();
  while (!bytes.empty() && status.ok()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return write(fd.get(), bytes.data(), bytes.size()); });
    if (n < 0) {
      status = Status::FromErrno("write", temp, errno);
    } else {
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  if (status.ok() && close(fd.Release()) != 0) {
    status = Status::FromErrno("close", temp, errno);
  }
  if (status.ok() && rename(temp.c_str(), path.c_str()) != 0) {
    status = Status::FromErrno("rename", path, errno);
  }
  if (!status.ok()) unlink(temp.c_str());
  return status;
}

}  // namespace commitform
