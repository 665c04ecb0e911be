#include "base/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/system_call.h"

namespace commitform {

std::optional<uint32_t> SystemRandom() {
  uint32_t value;
  if (RetryOnInterrupt([&] { return getentropy(&value, sizeof value); }) != 0) {
    return std::nullopt;
  }
  return value;
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

TempFile::~TempFile() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

Status TempFile::Create(std::string_view dir, std::string_view prefix,
                        const RandomSource& random,
                        std::optional<TempFile>* file) {
  std::string base(dir);
  if (!base.ends_with('/')) base.push_back('/');
  base.append(prefix);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::optional<uint32_t> number = random();
    if (!number) return Status::FromErrno("getentropy", base + "*", errno);
    std::string path = base + std::to_string(*number);
    int fd = RetryOnInterrupt([&] {
      return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
    if (fd >= 0) {
      file->emplace(TempFile(fd, std::move(path)));
      return Status::Ok();
    }
    if (errno != EEXIST) return Status::FromErrno("open", path, errno);
  }
  return Status::Failure("createtemp " + base + "*: file already exists");
}

Status TempFile::WriteAll(std::string_view data) {
  while (!data.empty()) {
    ssize_t n =
        RetryOnInterrupt([&] { return write(fd_, data.data(), data.size()); });
    if (n < 0) {
      return Status::FromErrno("write", path_, errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') return "/tmp";
  return dir;
}

}  // namespace commitform
