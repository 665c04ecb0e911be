#ifndef COMMITFORM_ENTRY_CHECK_GATE_H_
#define COMMITFORM_ENTRY_CHECK_GATE_H_

#include <optional>

#include "commit/pre_check.h"
#include "line_editor/confirm_gate.h"

namespace commitform {

// The check before the questions as the gate on the first answer: the
// answer may be confirmed once git says the commit can be made, and is
// withdrawn when git says no. While the check waits out another git's lock
// the editor waits for the moment it is due instead of for git.
class CheckGate : public ConfirmGate {
 public:
  explicit CheckGate(CommitCheck& check) : check_(check) {}

  int fd() const override { return check_.fd(); }
  std::optional<int> DueInMs() const override;
  State Continue() override;

  // Whether the gate has closed: the check refused the commit.
  bool closed() const { return closed_; }

 private:
  CommitCheck& check_;
  bool closed_ = false;
};

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_CHECK_GATE_H_
