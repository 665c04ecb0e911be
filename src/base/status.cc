#include "base/status.h"

#include <cctype>
#include <cstring>

namespace commitform {

Status Status::FromErrno(std::string_view op, std::string_view path,
                         int errno_value, Kind kind) {
  std::string text;
  text.append(op).append(" ").append(path).append(": ");
  text.append(ErrnoReason(errno_value));
  return Failure(std::move(text), kind);
}

std::string ErrnoReason(int errno_value) {
  // The C library capitalises its descriptions ("No such file or directory");
  // the texts shown here start in lower case.
  std::string reason = std::strerror(errno_value);
  if (!reason.empty()) {
    reason[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

}  // namespace commitform
