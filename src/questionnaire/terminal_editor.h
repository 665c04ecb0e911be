#ifndef COMMITFORM_QUESTIONNAIRE_TERMINAL_EDITOR_H_
#define COMMITFORM_QUESTIONNAIRE_TERMINAL_EDITOR_H_

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "questionnaire/line_source.h"

namespace commitform {

// Reads answers at a terminal through the line editor. The terminal's
// settings are changed only while an answer is read and are given back on
// every way out; signals that end or stop the process are handled only
// meanwhile, to give the settings back first. One object serves the whole
// run: bytes read past an answer (typed or pasted ahead) answer the following
// questions, and the answers given are the history for Up and Down.
class TerminalEditor : public LineSource {
 public:
  TerminalEditor(int in_fd, int out_fd);
  TerminalEditor(const TerminalEditor&) = delete;
  TerminalEditor& operator=(const TerminalEditor&) = delete;

  // The answer ends with a line feed (kLineFeed); the end-of-input key on an
  // empty answer gives "" (kEndOfInput); a terminal that hung up or failed
  // gives kError with the answer so far.
  Line ReadLine(std::string_view prompt) override;

  bool IsTerminal() const override { return true; }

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

  int Columns() const;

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

#endif  // COMMITFORM_QUESTIONNAIRE_TERMINAL_EDITOR_H_
