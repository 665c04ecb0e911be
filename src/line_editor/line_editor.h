#ifndef COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_
#define COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "line_editor/line_renderer.h"

namespace commitform {

// The line editor: reads answers at a terminal, letting the user edit them
// with the usual keys while the screen shows exactly what will be returned.
// A general component: it knows nothing of what the answers are for.
//
// It offers LineEditor below; the rest of this folder is its parts, each
// usable and tested on its own: DecodeKey (terminal bytes to keys), EditModel
// (text, cursor and history), LineRenderer (layout and drawing), CharWidth
// (columns per character).
//
// Reads answers at a terminal through the line editor. The terminal's
// settings are changed only while an answer is read and are given back on
// every way out; signals that end or stop the process are handled only
// meanwhile, to give the settings back first. One object serves the whole
// run: bytes read past an answer (typed or pasted ahead) answer the following
// questions, and the answers given are the history for Up and Down.
class LineEditor {
 public:
  LineEditor(int in_fd, int out_fd);
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // How an answer ended.
  enum class End {
    kEnter,       // the text is the answer
    kEndOfInput,  // the end-of-input key on an empty answer; the text is ""
    kError,       // the terminal hung up or failed; errno in `error`
  };
  struct Answer {
    std::string text;
    End end = End::kEnter;
    int error = 0;
  };

  // Edits one answer after `prompt`, which has just been written from the
  // start of a row.
  Answer ReadLine(std::string_view prompt);

 private:
  enum class Fill { kBytes, kTimeout, kNothing, kFailed };

  // Waits up to `timeout_ms` (-1: without limit) for input and appends what
  // comes to pending_. kNothing after an interruption; kFailed with errno set
  // when the terminal hung up or failed.
  Fill FillPending(int timeout_ms);

  // Reads what has come already, before the terminal is given back: what
  // comes while it collects lines again is edited and echoed by it. After
  // keys typed ahead, also what follows them closely.
  void TakeWhatIsReady();

  ScreenSize Size() const;

  int in_fd_;
  int out_fd_;
  FdOutput out_;
  std::string pending_;  // read but not used yet
  // The last answer ended with a CR that was the last byte read: a LF that
  // comes first in the next read, before this time, belongs to it.
  std::chrono::steady_clock::time_point drop_line_feed_until_;
  std::vector<std::string> history_;  // oldest first
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_LINE_EDITOR_H_
