#ifndef COMMITFORM_ENTRY_RECENT_SCOPES_H_
#define COMMITFORM_ENTRY_RECENT_SCOPES_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line_editor/candidate_read.h"

namespace commitform {

// The scopes of the repository's recent history, for Tab at the scope
// question: read by git beside the editor on first use, and kept for the
// rest of the run once read whole.
class RecentScopes {
 public:
  // Their read for the editor; nullptr where git cannot be started.
  std::unique_ptr<CandidateRead> Read();

 private:
  class Reading;
  std::optional<std::vector<std::string>> scopes_;
};

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_RECENT_SCOPES_H_
