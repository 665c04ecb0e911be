#ifndef COMMITFORM_BASE_WHOLE_FILE_H_
#define COMMITFORM_BASE_WHOLE_FILE_H_

#include <string>

#include "base/status.h"

namespace commitform {

// Appends all of the file at `path` to `text`: "open <path>: <reason>" or
// "read <path>: <reason>" when it cannot be had.
Status ReadWholeFile(const std::string& path, std::string* text);

}  // namespace commitform

#endif  // COMMITFORM_BASE_WHOLE_FILE_H_
