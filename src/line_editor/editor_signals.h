#ifndef COMMITFORM_LINE_EDITOR_EDITOR_SIGNALS_H_
#define COMMITFORM_LINE_EDITOR_EDITOR_SIGNALS_H_

#include <signal.h>

namespace commitform {

// The signals handled while the terminal is held for answers, for the life
// of the object (one at a time):
// - every signal whose default action ends the process gives the terminal
//   held by TerminalHold back first (the cursor past the answer, on a fresh
//   line but after an interrupt, where the shell prints its own) and then
//   ends the process as that default action would;
// - a stop (Ctrl-Z) gives the terminal back the same way, and stops;
// - a continue and a change of the window's size are noted, for the
//   editor to take the terminal again and draw.
// A signal that is ignored or handled by someone else when the object is
// made stays so.
//
// Stop, continue and resize are held back except while the editor waits
// with wait_mask(), so that none can come between the editor's look at the
// notes and its wait and go unseen until the next key.
class EditorSignals {
 public:
  EditorSignals();
  EditorSignals(const EditorSignals&) = delete;
  EditorSignals& operator=(const EditorSignals&) = delete;
  ~EditorSignals();

  // The signal mask to wait with (as found when the object was made).
  const sigset_t* wait_mask() const { return &wait_mask_; }

  // Lets in a stop, continue or resize that is pending, now: the one that a
  // signal key has just sent this process, before any key after it.
  void DeliverPending() const;

  // Whether the process was continued (after a stop of any kind) or the
  // window resized since the last call.
  bool TakeContinued();
  bool TakeResized();

  // Forgets a continue that has come but not yet been taken: the one that
  // ended a stop the editor has just come through (taking the terminal in
  // the background stops the process until it is in the foreground).
  void ForgetContinue();

 private:
  sigset_t wait_mask_;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_EDITOR_SIGNALS_H_
