#ifndef COMMITFORM_BASE_STATUS_H_
#define COMMITFORM_BASE_STATUS_H_

#include <string>
#include <string_view>
#include <utility>

namespace commitform {

// The outcome of an operation that can fail: nothing on success, or one line
// of text saying what went wrong ("open /tmp/x: permission denied") and the
// kind of failure, for a caller that must tell failures apart (to choose an
// exit status, say) without reading the text.
class [[nodiscard]] Status {
 public:
  enum class Kind {
    kOk,
    kFailed,     // any failure not named below
    kNotFound,   // what was looked for is nowhere to be found
    kCannotRun,  // a program was found but could not, or may not, be run
  };

  static Status Ok() { return Status(); }
  static Status Failure(std::string text, Kind kind = Kind::kFailed) {
    return Status(kind, std::move(text));
  }
  // "<op> <path>: <reason of errno>", the form of every system-call failure.
  static Status FromErrno(std::string_view op, std::string_view path,
                          int errno_value, Kind kind = Kind::kFailed);

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

 private:
  Status() = default;
  // A failure is never of kind kOk: that would read as a success.
  Status(Kind kind, std::string text)
      : kind_(kind == Kind::kOk ? Kind::kFailed : kind),
        text_(std::move(text)) {}

  Kind kind_ = Kind::kOk;
  std::string text_;
};

// The operating system's short description of an error number, in lower case
// ("no such file or directory").
std::string ErrnoReason(int errno_value);

}  // namespace commitform

#endif  // COMMITFORM_BASE_STATUS_H_
