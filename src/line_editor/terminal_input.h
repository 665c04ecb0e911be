#ifndef COMMITFORM_LINE_EDITOR_TERMINAL_INPUT_H_
#define COMMITFORM_LINE_EDITOR_TERMINAL_INPUT_H_

#include <signal.h>

#include <array>
#include <span>
#include <string_view>

namespace commitform {

// The bytes that come from a terminal held by the editor: waits for them
// without missing a signal, and tells a terminal that has hung up from one
// that has nothing yet.
class TerminalInput {
 public:
  explicit TerminalInput(int fd) : fd_(fd) {}
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  enum class Result {
    kBytes,        // bytes() holds what came
    kTimeout,      // nothing came in time
    kInterrupted,  // a signal came first, or another reader took the input
    kHungUp,       // the terminal is gone: nothing more will come
    kFailed,       // the read failed; errno in error()
    kOtherReady,   // another descriptor waited for is readable
  };

  // At most this many other descriptors are waited for beside the input.
  static constexpr size_t kMaxOthers = 2;

  // Waits up to `timeout_ms` (0: not at all, -1: without limit) for input,
  // with the signal mask `wait_mask` (nullptr: the current one) while it
  // waits, and reads what has come. Waits for the descriptors `others` too
  // (-1: none there): kOtherReady when one is readable and no input has
  // come, other_ready(i) telling which.
  Result Read(int timeout_ms, const sigset_t* wait_mask,
              std::span<const int> others = {});
  bool other_ready(size_t i) const { return others_ready_[i]; }

  // What the last kBytes read brought; valid until the next Read.
  std::string_view bytes() const { return {buffer_, length_}; }
  int error() const { return error_; }

 private:
  int fd_;
  char buffer_[4096];
  size_t length_ = 0;
  int error_ = 0;
  std::array<bool, kMaxOthers> others_ready_{};
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_TERMINAL_INPUT_H_
