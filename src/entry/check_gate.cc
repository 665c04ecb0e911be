#include "entry/check_gate.h"

#include <algorithm>
#include <chrono>

namespace commitform {

std::optional<int> CheckGate::DueInMs() const {
  const std::optional<CommitCheck::Clock::time_point> at = check_.wake_at();
  if (!at) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      *at - CommitCheck::Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

ConfirmGate::State CheckGate::Continue() {
  if (!check_.Continue()) return State::kPending;
  closed_ = check_.Refuses();
  return closed_ ? State::kClosed : State::kOpen;
}

}  // namespace commitform
