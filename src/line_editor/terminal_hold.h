#ifndef COMMITFORM_LINE_EDITOR_TERMINAL_HOLD_H_
#define COMMITFORM_LINE_EDITOR_TERMINAL_HOLD_H_

#include <string_view>

#include "line_editor/key_decoder.h"

namespace commitform {

// Holds the terminal while answers are read: keys come one by one and
// unechoed, the signal keys are keys, flow control is off (so that Ctrl-S
// cannot stop the output and a signal handler never waits on it), and the
// terminal marks what is pasted (bracketed paste). On the way out, however it
// goes, the terminal is given back as found with bracketed paste off.
//
// One hold at a time, in one process: the signal handlers (EditorSignals)
// give back the terminal held here when a signal ends or stops the process.
class TerminalHold {
 public:
  // `in_fd` is the terminal whose settings change, `out_fd` where answers
  // are drawn. Keys typed before are kept, as they were typed.
  TerminalHold(int in_fd, int out_fd);
  TerminalHold(const TerminalHold&) = delete;
  TerminalHold& operator=(const TerminalHold&) = delete;
  ~TerminalHold();

  // errno of a terminal that could not be taken (0: held).
  int error() const { return error_; }

  // Gives the terminal back as found, with bracketed paste off, for a
  // program that uses it meanwhile; Retake takes it again. Signals then find
  // nothing held.
  void Release();

  // After a stop: takes the terminal again, as the shell may have changed
  // its settings and its paste mode meanwhile. In the background this stops
  // the process until it is in the foreground again.
  void Retake();

  // The terminal's signal keys as found: none where its signal keys were
  // off (or it could not be taken), and none that its settings disable.
  SignalKeys signal_keys() const;

  // Does what the terminal as found would have done with one of its signal
  // keys (kInterrupt, kQuit, kSuspend) typed: sends its signal to the job in
  // the foreground, this process and the programs it runs.
  void ActAsSignalKey(EditKey key) const;

  // An answer's prompt has just been written: until NoteFinished, a signal
  // that ends the process puts the shell's words on a line of their own.
  void NoteAnswerBegun();

  // Tells the handlers how to put the cursor past the answer as drawn, from
  // where the drawing just written left it (a few cursor moves, <= 64 bytes).
  // Called with "" before a drawing is written, where the cursor ends up is
  // not known until it is done.
  void NoteWayToEnd(std::string_view bytes);

  // The answer is finished and the cursor at the start of the row after it:
  // a signal from now on needs no line of its own.
  void NoteFinished();

 private:
  int error_ = 0;
};

// Async-signal-safe, for the signal handlers: if the terminal is held and
// this process may use it (in the foreground, or it is not the process's
// controlling terminal), puts the cursor past the answer, on a fresh line
// if `fresh_line`, turns bracketed paste off and gives the settings back.
// The terminal is no longer held then.
void GiveBackTerminalFromSignal(bool fresh_line);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_TERMINAL_HOLD_H_
