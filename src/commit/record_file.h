#ifndef COMMITFORM_COMMIT_RECORD_FILE_H_
#define COMMITFORM_COMMIT_RECORD_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/status.h"
#include "base/temp_file.h"

namespace commitform {

// The file operations under the pending record (commit/pending_record.h),
// kept apart from its rules.

// A file read that never waits on opening and never reads past a bound.
struct BoundedRead {
  enum class Kind {
    kAbsent,      // nothing there, or it could not be opened or read
    kNotRegular,  // a FIFO, a device, a directory or a symbolic link
    kTooLarge,    // a regular file of more than the bound
    kRead,        // `bytes` hold the whole file
  };
  Kind kind = Kind::kAbsent;
  std::string bytes;
};
// Opens `path` without following a symbolic link and without blocking, and
// reads it only when it is a regular file of at most `max_bytes`.
BoundedRead ReadRegularFile(const std::string& path, size_t max_bytes);

// Replaces the file at `path` with `bytes` whole or not at all: written to
// a new file in the same directory (exclusive, mode 0600, closed on exec,
// named with `random`) that is then renamed over `path`.
Status ReplaceFile(const std::string& path, std::string_view bytes,
                   const RandomSource& random);

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_RECORD_FILE_H_
