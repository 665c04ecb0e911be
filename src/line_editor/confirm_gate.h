#ifndef COMMITFORM_LINE_EDITOR_CONFIRM_GATE_H_
#define COMMITFORM_LINE_EDITOR_CONFIRM_GATE_H_

#include <optional>

namespace commitform {

// Whether an answer may be confirmed yet, decided by something slow (another
// program) while the answer is edited: the editor waits for fd() together
// with the keys and calls Continue() when it is readable, or once DueInMs()
// has passed. While the gate is
// pending an Enter waits, and acts once it opens; once it closes the answer
// is withdrawn, unconfirmed.
class ConfirmGate {
 public:
  enum class State {
    kPending,  // not decided yet
    kOpen,     // answers may be confirmed
    kClosed,   // no answer is to be confirmed
  };

  virtual ~ConfirmGate() = default;

  // Readable, or at its end, when Continue() may have news; -1 once the
  // state is decided.
  virtual int fd() const = 0;

  // How long from now until Continue() is due whatever fd() says (the gate
  // waits for a moment rather than for a descriptor); nullopt when only
  // fd() matters.
  virtual std::optional<int> DueInMs() const { return std::nullopt; }

  // Takes what has come without waiting, and gives the state.
  virtual State Continue() = 0;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_CONFIRM_GATE_H_
