#ifndef COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_
#define COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_

#include <cstddef>
#include <string>
#include <vector>

#include "line_editor/key_decoder.h"

namespace commitform {

// One answer being edited: its text (valid UTF-8 without control characters)
// and the cursor, a byte offset at a character boundary. A character is a
// code point with the zero-width code points after it, so that the cursor,
// deletion and word motion never part a letter from its accent. Knows nothing
// of terminals; the caller decodes keys and draws the result.
class EditModel {
 public:
  // What the caller does after a key.
  enum class Outcome {
    kNone,         // nothing visible changed
    kRedraw,       // text or cursor changed: draw the line again
    kClearScreen,  // clear the screen and draw the line at the top
    kAccept,       // Enter: the answer is text()
    kEndOfInput,   // Ctrl-D on an empty answer
  };

  // `history` holds the answers given before, oldest first; Up and Down step
  // through them (newest first) and back to the line being typed. It must
  // outlive the editor and not change while the editor is used.
  explicit EditModel(const std::vector<std::string>* history);

  Outcome Apply(const DecodedKey& key);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }

 private:
  const std::vector<std::string>* history_;
  size_t history_index_;  // history_->size() while on the line being typed
  std::string typed_;     // the line being typed, kept while in the history
  std::string text_;
  size_t cursor_ = 0;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_
