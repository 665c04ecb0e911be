#include "entry/check_gate.h"

namespace commitform {

int CheckGate::fd() const {
  if (check_.fd() >= 0) return check_.fd();
  return alarm_.fd();
}

ConfirmGate::State CheckGate::Continue() {
  if (check_.Continue()) {
    closed_ = check_.Refuses();
    return closed_ ? State::kClosed : State::kOpen;
  }
  if (check_.fd() < 0) {
    // Without an alarm the editor would not wake for the check: it goes on
    // at the next key, or is waited for once the first answer is given.
    if (std::optional<CommitCheck::Clock::time_point> at = check_.wake_at()) {
      alarm_.Set(*at);
    }
  }
  return State::kPending;
}

}  // namespace commitform
