#ifndef COMMITFORM_BASE_STATUS_H_
#define COMMITFORM_BASE_STATUS_H_

#include <string>
#include <string_view>
#include <utility>

namespace commitform {

// The outcome of an operation that can fail: nothing on success, or one line
// of text saying what went wrong ("open /tmp/x: permission denied").
class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Failure(std::string text) { return Status(std::move(text)); }
  // "<op> <path>: <reason of errno>", the form of every system-call failure.
  static Status FromErrno(std::string_view op, std::string_view path,
                          int errno_value);

  bool ok() const { return !failed_; }
  const std::string& text() const { return text_; }

 private:
  Status() = default;
  explicit Status(std::string text) : failed_(true), text_(std::move(text)) {}

  bool failed_ = false;
  std::string text_;
};

// The operating system's short description of an error number, in lower case
// ("no such file or directory").
std::string ErrnoReason(int errno_value);

}  // namespace commitform

#endif  // COMMITFORM_BASE_STATUS_H_
