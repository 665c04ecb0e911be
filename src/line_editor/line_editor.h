#ifndef COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_
#define COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "base/output.h"
#include "line_editor/edit_model.h"
#include "line_editor/key_decoder.h"
#include "line_editor/line_renderer.h"
#include "line_editor/terminal_input.h"

namespace commitform {

// The line editor: reads answers at a terminal, letting the user edit them
// with the usual keys while the screen shows exactly what will be returned.
// A general component: it knows nothing of what the answers are for.
//
// It offers LineEditor below, which takes EditOptions (edit_model.h) for each
// answer: one line, or a paragraph that may hold line breaks. The rest of
// this folder is its parts, each usable and tested on its own: KeyDecoder
// (terminal bytes to keys), EditModel (text, cursor, pastes and history),
// LineRenderer (layout and drawing), CharWidth (columns per character), and
// the terminal layer: TerminalHold (settings, paste mode), EditorSignals and
// TerminalInput (waiting and reading).
//
// LineEditor reads answers at a terminal. The terminal's settings are
// changed only while an answer is read (and, after HoldNow, from then until
// GiveBack) and are given back on every way out, also when a signal ends or
// stops the process meanwhile.
// One object serves the whole run: bytes read past an answer (typed or
// pasted ahead, the rest of a paste whose first line ended a one-line
// answer) answer the following questions, and the answers given are the
// history for Up and Down.
class LineEditor {
 public:
  LineEditor(int in_fd, int out_fd);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor();

  // How an answer ended.
  enum class End {
    kEnter,       // the text is the answer
    kEndOfInput,  // the end-of-input key on an empty answer; the text is ""
    kHungUp,      // the terminal is gone; the text is "" (never confirmed)
    kError,       // the terminal failed; the text is ""
    // The answer's confirm gate closed: the text is "" (never confirmed),
    // what was drawn for it is erased and the cursor is where it began.
    kGateClosed,
  };
  struct EditedLine {
    std::string text;
    End end = End::kEnter;
  };

  // Takes the terminal now, before the next answer is asked for, and keeps
  // it from answer to answer until GiveBack, or until an answer ends other
  // than by Enter or the end-of-input key: keys typed meanwhile are neither
  // echoed nor edited by the terminal and are the next answer's input. Signals
  // are handled as while an answer is edited: one that ends the process gives
  // the terminal back first; a stop, continue or resize waits until the
  // answer waits for keys. Called on the thread that reads the answer.
  // False where the terminal cannot be taken; ReadLine then tries again.
  bool HoldNow();
  // Gives back a terminal taken by HoldNow once no answer follows.
  void GiveBack();

  // Edits one answer after `prompt`, which has just been written from the
  // start of a row.
  EditedLine ReadLine(std::string_view prompt, const EditOptions& options);

 private:
  class Session;
  struct Held;

  // Feeds bytes read to the decoder. A LF right after a CR that ended the
  // bytes before, read within a moment of it, is the rest of a CR LF line
  // end, already acted on: it is dropped.
  void Take(std::string_view bytes);
  // The next whole key, noting a CR that ends what has come.
  std::optional<DecodedKey> NextKey();

  // Reads what has come already, before the terminal is given back: what
  // comes while it collects lines again is edited and echoed by it. After
  // keys typed ahead, also what follows them closely.
  void TakeWhatIsReady();

  ScreenSize Size() const;

  int in_fd_;
  int out_fd_;
  FdOutput out_;
  TerminalInput input_;
  KeyDecoder decoder_;  // bytes read but not used yet
  // Keys read after an answer's Enter while it waited for its gate: the
  // following answers' first input, before the decoder's.
  std::deque<DecodedKey> keys_ahead_;
  // The terminal, while held between answers (HoldNow) or for one.
  std::unique_ptr<Held> held_;
  bool hold_across_answers_ = false;  // HoldNow until GiveBack
  // When the last bytes were read, and whether a CR ended them.
  std::chrono::steady_clock::time_point last_read_at_;
  bool cr_ended_read_ = false;
  // What came after the first line break of a paste into a one-line answer:
  // the following answers' first input, as a paste.
  std::string carried_paste_;
  History history_;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_
