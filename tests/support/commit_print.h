#ifndef COMMITFORM_TESTS_SUPPORT_COMMIT_PRINT_H_
#define COMMITFORM_TESTS_SUPPORT_COMMIT_PRINT_H_

#include <ostream>

#include "form/commit.h"

namespace commitform {

// Failures show the answers, not the bytes of the record.
inline void PrintTo(const Commit& a, std::ostream* os) {
  *os << "{type \"" << a.Type << "\", scope \"" << a.Scope << "\", subject \""
      << a.Subject << "\", body \"" << a.Body << "\", breaking change \""
      << a.BreakingChange << "\", closes \"" << a.Closes << "\"}";
}

}  // namespace commitform

#endif  // COMMITFORM_TESTS_SUPPORT_COMMIT_PRINT_H_
