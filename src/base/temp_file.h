#ifndef COMMITFORM_BASE_TEMP_FILE_H_
#define COMMITFORM_BASE_TEMP_FILE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace commitform {

// Draws one unpredictable 32-bit number; nullopt with errno set on failure.
using RandomSource = std::function<std::optional<uint32_t>()>;

// Numbers from the system's random pool (getentropy).
std::optional<uint32_t> SystemRandom();

// A file that exists only as long as this object: the destructor closes it and
// removes it by its path, ignoring failures of either.
class TempFile {
 public:
  static constexpr int kMaxAttempts = 10000;

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  // Creates "<dir>/<prefix><random number>" new and exclusive, readable and
  // writable by the owner only and closed on exec. A taken name draws a new
  // number, up to kMaxAttempts in all; any other failure ends at once.
  static Status Create(std::string_view dir, std::string_view prefix,
                       const RandomSource& random,
                       std::optional<TempFile>* file);

  // Writes all of `data`, repeating short writes.
  Status WriteAll(std::string_view data);

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

// The directory for temporary files: $TMPDIR when set and not empty, else
// "/tmp". Used as given, neither checked nor made absolute.
std::string TempDirectory();

}  // namespace commitform

#endif  // COMMITFORM_BASE_TEMP_FILE_H_
