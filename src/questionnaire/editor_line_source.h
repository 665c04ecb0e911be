#ifndef COMMITFORM_QUESTIONNAIRE_EDITOR_LINE_SOURCE_H_
#define COMMITFORM_QUESTIONNAIRE_EDITOR_LINE_SOURCE_H_

#include <string_view>

#include "line_editor/line_editor.h"
#include "questionnaire/line_source.h"

namespace commitform {

// Answers edited at a terminal through the line editor.
class EditorLineSource : public LineSource {
 public:
  EditorLineSource(int in_fd, int out_fd) : editor_(in_fd, out_fd) {}

  // An answer given with Enter ends with a line feed, as a line read from a
  // pipe does; the end-of-input key gives kEndOfInput. A terminal that hung
  // up or failed gives kHungUp with no text, from then on.
  Line ReadLine(std::string_view prompt, const EditOptions& options) override;

  bool IsTerminal() const override { return true; }
  bool EditsAnswers() const override { return true; }
  void HoldTerminal() override { editor_.HoldNow(); }
  void GiveBackTerminal() override { editor_.GiveBack(); }

 private:
  LineEditor editor_;
  bool hung_up_ = false;
};

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_EDITOR_LINE_SOURCE_H_
