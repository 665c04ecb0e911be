#include "line_editor/line_editor.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <optional>

#include "line_editor/edit_model.h"
#include "line_editor/editor_signals.h"
#include "line_editor/key_decoder.h"
#include "line_editor/terminal_hold.h"

namespace commitform {
namespace {

// How long the rest of a key (an escape sequence, a UTF-8 character) may take
// to arrive before what came is taken as a key of its own. Terminals send a
// key in one piece; only a lone Esc or a slow link waits this long.
constexpr int kRestOfKeyMs = 50;

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

bool Gone(TerminalInput::Result result) {
  return result == TerminalInput::Result::kHungUp ||
         result == TerminalInput::Result::kFailed;
}

}  // namespace

// One answer being edited, from the terminal taken to the terminal given
// back: the editor's loop and its parts.
class LineEditor::Session {
 public:
  Session(LineEditor& editor, std::string_view prompt)
      : editor_(editor),
        hold_(editor.in_fd_, editor.out_fd_),
        renderer_(prompt),
        model_(&editor.history_) {}

  Answer Run();

 private:
  enum class Step { kGoOn, kAccepted, kEndOfInput };

  // Applies every whole key that has come.
  Step ApplyKeys();
  // Draws what changed since the last drawing.
  void Draw(size_t changed_from);
  void DrawAnew();
  void WriteDrawing(const std::string& bytes, ScreenSize size);
  Answer Accept();
  Answer EndOfInput();
  Answer Lost(TerminalInput::Result result);

  LineEditor& editor_;
  EditorSignals signals_;  // before the hold: there until it is given back
  TerminalHold hold_;
  LineRenderer renderer_;
  EditModel model_;
  bool stale_ = false;       // the screen does not show the model's state
  bool waited_out_ = false;  // the rest of a key did not come in time
  // The last key taken was a CR that ended the bytes read so far.
  bool lone_cr_at_end_ = false;
};

LineEditor::Answer LineEditor::Session::Run() {
  if (hold_.error() != 0) {
    return Lost(hold_.error() == EIO ? TerminalInput::Result::kHungUp
                                     : TerminalInput::Result::kFailed);
  }
  TerminalInput& input = editor_.input_;
  for (;;) {
    switch (ApplyKeys()) {
      case Step::kAccepted:
        return Accept();
      case Step::kEndOfInput:
        return EndOfInput();
      case Step::kGoOn:
        break;
    }
    // Input that is there already (the rest of a paste) is applied before
    // drawing: a large paste is drawn once, not once per piece.
    TerminalInput::Result got = input.Read(0, nullptr);
    if (got == TerminalInput::Result::kBytes) {
      editor_.pending_.append(input.bytes());
      continue;
    }
    if (Gone(got)) return Lost(got);
    if (signals_.TakeContinued()) {
      // The shell has used the terminal meanwhile: its settings, its
      // paste mode and what it shows.
      hold_.Retake();
      DrawAnew();
    }
    if (signals_.TakeResized()) Draw(0);
    if (stale_) Draw(0);
    got = input.Read(editor_.pending_.empty() ? -1 : kRestOfKeyMs,
                     signals_.wait_mask());
    waited_out_ = got == TerminalInput::Result::kTimeout;
    if (got == TerminalInput::Result::kBytes) {
      editor_.pending_.append(input.bytes());
    } else if (Gone(got)) {
      // A terminal that is gone gives nothing more, and what it showed was
      // never confirmed.
      return Lost(got);
    }
  }
}

LineEditor::Session::Step LineEditor::Session::ApplyKeys() {
  std::string& pending = editor_.pending_;
  size_t used = 0;
  Step step = Step::kGoOn;
  while (step == Step::kGoOn && used < pending.size()) {
    std::string_view rest = std::string_view(pending).substr(used);
    std::optional<DecodedKey> key = DecodeKey(rest, !waited_out_);
    if (!key) break;
    waited_out_ = false;
    used += key->length;
    lone_cr_at_end_ = key->key == EditKey::kEnter && rest[0] == '\r' &&
                      key->length == 1 && used == pending.size();
    switch (model_.Apply(*key)) {
      case EditModel::Outcome::kNone:
        break;
      case EditModel::Outcome::kRedraw:
        stale_ = true;
        break;
      case EditModel::Outcome::kClearScreen: {
        const ScreenSize size = editor_.Size();
        WriteDrawing(
            renderer_.ClearScreen(model_.text(), model_.cursor(), size), size);
        break;
      }
      case EditModel::Outcome::kAccept:
        step = Step::kAccepted;
        break;
      case EditModel::Outcome::kEndOfInput:
        step = Step::kEndOfInput;
        break;
    }
  }
  pending.erase(0, used);
  return step;
}

void LineEditor::Session::Draw(size_t changed_from) {
  const ScreenSize size = editor_.Size();
  WriteDrawing(
      renderer_.Update(model_.text(), model_.cursor(), changed_from, size),
      size);
}

void LineEditor::Session::DrawAnew() {
  const ScreenSize size = editor_.Size();
  WriteDrawing(renderer_.DrawAnew(model_.text(), model_.cursor(), size), size);
}

void LineEditor::Session::WriteDrawing(const std::string& bytes,
                                       ScreenSize size) {
  // Where a signal finds the cursor while the drawing is written is not
  // known: it is not moved then.
  hold_.NoteWayToEnd("");
  editor_.out_.Write(bytes);
  hold_.NoteWayToEnd(renderer_.ToEnd(size));
  stale_ = false;
}

LineEditor::Answer LineEditor::Session::Accept() {
  hold_.NoteWayToEnd("");
  editor_.out_.Write(renderer_.Finish(model_.text(), editor_.Size()));
  hold_.NoteFinished();
  if (lone_cr_at_end_) editor_.input_.DropLineFeedSoon();
  editor_.TakeWhatIsReady();
  std::vector<std::string>& history = editor_.history_;
  if (!model_.text().empty() &&
      (history.empty() || history.back() != model_.text())) {
    history.push_back(model_.text());
  }
  Answer answer;
  answer.text = model_.text();
  return answer;
}

LineEditor::Answer LineEditor::Session::EndOfInput() {
  if (stale_) Draw(0);
  editor_.TakeWhatIsReady();
  Answer answer;
  answer.end = End::kEndOfInput;
  return answer;
}

LineEditor::Answer LineEditor::Session::Lost(TerminalInput::Result result) {
  Answer answer;
  if (result == TerminalInput::Result::kHungUp) {
    answer.end = End::kHangUp;
    answer.error = EIO;
  } else {
    answer.end = End::kError;
    answer.error = hold_.error() != 0 ? hold_.error() : editor_.input_.error();
  }
  return answer;
}

LineEditor::LineEditor(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), out_(out_fd), input_(in_fd) {}

LineEditor::Answer LineEditor::ReadLine(std::string_view prompt) {
  Session session(*this, prompt);
  return session.Run();
}

void LineEditor::TakeWhatIsReady() {
  // When more than the answer came (a paste, keys typed ahead), the rest of
  // it may still be on its way through the terminal: wait for a short quiet
  // gap then. A single Enter does not wait.
  while (input_.Read(pending_.empty() ? 0 : kRestOfKeyMs, nullptr) ==
         TerminalInput::Result::kBytes) {
    pending_.append(input_.bytes());
  }
}

ScreenSize LineEditor::Size() const {
  ScreenSize size{kDefaultColumns, kDefaultRows};
  winsize window;
  if (ioctl(out_fd_, TIOCGWINSZ, &window) != 0) return size;
  if (window.ws_col > 0) size.columns = window.ws_col;
  if (window.ws_row > 0) size.rows = window.ws_row;
  return size;
}

}  // namespace commitform
