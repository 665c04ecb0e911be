#ifndef COMMITFORM_LINE_EDITOR_CANDIDATE_READ_H_
#define COMMITFORM_LINE_EDITOR_CANDIDATE_READ_H_

#include <optional>
#include <string>
#include <vector>

namespace commitform {

// What Tab completes to, read by something slow (another program) while the
// editor goes on: the editor waits for fd() together with the keys and calls
// Continue() when it is readable. Dropping the read before it is done ends
// it, without waiting.
class CandidateRead {
 public:
  virtual ~CandidateRead() = default;

  // Readable, or at its end, when Continue() has something to take; -1 when
  // the candidates are there already.
  virtual int fd() const = 0;

  // Takes what has come without waiting; the candidates once the read is
  // done (none when it failed), nullopt while it goes on.
  virtual std::optional<std::vector<std::string>> Continue() = 0;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_CANDIDATE_READ_H_
