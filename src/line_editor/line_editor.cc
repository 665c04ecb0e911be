#include "line_editor/line_editor.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "line_editor/candidate_list.h"
#include "line_editor/edit_model.h"
#include "line_editor/editor_signals.h"
#include "line_editor/external_edit.h"
#include "line_editor/key_decoder.h"
#include "line_editor/terminal_hold.h"

namespace commitform {
namespace {

// How long a lone ESC waits for more before it is the Escape key, and how
// long a quiet gap ends what comes with an answer's end (the rest of a paste,
// keys typed ahead). Terminals send a key in one piece.
constexpr int kRestOfKeyMs = 50;

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

// The byte that a signal key is typed as.
std::optional<unsigned char> SignalKeyByte(EditKey key) {
  switch (key) {
    case EditKey::kInterrupt:
      return '\x03';
    case EditKey::kQuit:
      return '\x1c';
    case EditKey::kSuspend:
      return '\x1a';
    default:
      return std::nullopt;
  }
}

bool Gone(TerminalInput::Result result) {
  return result == TerminalInput::Result::kHungUp ||
         result == TerminalInput::Result::kFailed;
}

}  // namespace

// One answer being edited, from the terminal taken to the terminal given
// back: the editor's loop and its parts.
class LineEditor::Session {
 public:
  Session(LineEditor& editor, std::string_view prompt,
          const EditOptions& options)
      : editor_(editor),
        hold_(editor.in_fd_, editor.out_fd_),
        renderer_(prompt),
        model_(&editor.history_, ModelOptions(options)),
        read_candidates_(options.read_candidates),
        editor_command_(options.editor_command),
        paragraph_(options.paragraph),
        stale_(!options.initial.empty()) {
    model_.SetScreen(std::string(prompt),
                     [&editor] { return editor.Size().columns; });
  }

  Answer Run();

 private:
  enum class Step { kGoOn, kAccepted, kEndOfInput };

  // Applies one key, or every whole key that has come.
  Step Apply(const DecodedKey& key);
  Step ApplyKeys();
  // Waits for input (or a signal) and takes what comes; nullopt while the
  // terminal is there.
  std::optional<TerminalInput::Result> Wait();
  // Draws what changed since the last drawing (everything: from the start
  // of the text, as after a resize).
  void Draw(bool everything = false);
  void DrawAnew();
  void ClearScreen();
  void ShowCandidates();
  void WriteDrawing(const std::string& bytes, ScreenSize size);
  // Ctrl-X Ctrl-E: the answer in the user's editor, which has the
  // terminal meanwhile; then the prompt and the answer anew below what the
  // editor left, the answer from what it saved.
  void EditExternally();
  Answer Accept();
  Answer EndOfInput();
  Answer Lost(TerminalInput::Result result);

  // The options as the model takes them: candidates read beside the keys
  // reach it once they have come.
  EditOptions ModelOptions(const EditOptions& options);
  // A Tab that needs candidates still to be read starts their read and
  // waits for it: true when the key is taken so.
  bool HoldTab(const DecodedKey& key);
  // Takes what the candidate read brings; once it is done, the Tabs held
  // act if the answer still fits them.
  Step ContinueRead();

  LineEditor& editor_;
  EditorSignals signals_;  // before the hold: there until it is given back
  TerminalHold hold_;
  LineRenderer renderer_;
  // Candidates read beside the keys: started at the first Tab that needs
  // them, ended with the answer if not done by then.
  std::vector<std::string> read_;  // once done, for the model
  bool read_done_ = false;
  EditModel model_;
  std::function<std::unique_ptr<CandidateRead>()> read_candidates_;
  std::unique_ptr<CandidateRead> read_in_progress_;
  std::function<std::optional<std::string>()> editor_command_;
  bool paragraph_;
  int tabs_held_ = 0;              // in a row, on text_at_tab_
  bool candidates_ready_ = false;  // the read's descriptor is readable
  std::string text_at_tab_;
  bool stale_;  // the screen does not show the model's state
  // The key that ended the answer was a CR that ended the bytes read.
  bool cr_at_end_ = false;
  // The rows of the candidate list last shown, just above the drawing.
  int list_rows_ = 0;
};

LineEditor::Answer LineEditor::Session::Run() {
  if (hold_.error() != 0) {
    return Lost(hold_.error() == EIO ? TerminalInput::Result::kHungUp
                                     : TerminalInput::Result::kFailed);
  }
  // The rest of a paste into an answer before comes first: it was pasted
  // before anything typed since.
  Step step = Step::kGoOn;
  if (!editor_.carried_paste_.empty()) {
    DecodedKey paste{EditKey::kPaste, std::move(editor_.carried_paste_)};
    editor_.carried_paste_.clear();
    step = Apply(paste);
  }
  for (;;) {
    if (step == Step::kGoOn && candidates_ready_) {
      candidates_ready_ = false;
      step = ContinueRead();
    }
    if (step == Step::kGoOn) step = ApplyKeys();
    switch (step) {
      case Step::kAccepted:
        return Accept();
      case Step::kEndOfInput:
        return EndOfInput();
      case Step::kGoOn:
        break;
    }
    if (std::optional<TerminalInput::Result> lost = Wait()) return Lost(*lost);
  }
}

std::optional<TerminalInput::Result> LineEditor::Session::Wait() {
  TerminalInput& input = editor_.input_;
  // Input that is there already (the rest of a paste, keys typed ahead) is
  // taken before drawing: what has come is drawn once.
  const int read_fd = read_in_progress_ ? read_in_progress_->fd() : -1;
  TerminalInput::Result got = input.Read(0, nullptr, read_fd);
  if (got == TerminalInput::Result::kOtherReady) {
    candidates_ready_ = true;
    return std::nullopt;
  }
  if (got == TerminalInput::Result::kBytes) {
    editor_.decoder_.Feed(input.bytes());
    return std::nullopt;
  }
  if (Gone(got)) return got;
  bool everything = false;
  if (signals_.TakeContinued()) {
    // The shell has used the terminal meanwhile: its settings, its paste
    // mode and what it shows. Continued in the background, this waits
    // until the process is in the foreground, and the continue that brings
    // it there needs no second drawing.
    hold_.Retake();
    signals_.ForgetContinue();
    DrawAnew();
  }
  if (signals_.TakeResized()) everything = stale_ = true;
  if (stale_) Draw(everything);
  // Stop, continue and resize are let in only here, while nothing else is
  // done: none comes between the look at them above and the wait.
  const bool brief = editor_.decoder_.WaitsBriefly();
  got = input.Read(brief ? kRestOfKeyMs : -1, signals_.wait_mask(), read_fd);
  switch (got) {
    case TerminalInput::Result::kOtherReady:
      candidates_ready_ = true;
      break;
    case TerminalInput::Result::kBytes:
      editor_.decoder_.Feed(input.bytes());
      break;
    case TerminalInput::Result::kTimeout:
      editor_.decoder_.TimedOut();
      break;
    case TerminalInput::Result::kInterrupted:
      break;
    case TerminalInput::Result::kHungUp:
    case TerminalInput::Result::kFailed:
      // A terminal that is gone gives nothing more, and what it showed was
      // never confirmed.
      return got;
  }
  return std::nullopt;
}

LineEditor::Session::Step LineEditor::Session::ApplyKeys() {
  while (std::optional<DecodedKey> key = editor_.decoder_.Next()) {
    cr_at_end_ = key->key == EditKey::kEnter && key->text == "\r" &&
                 editor_.decoder_.empty();
    if (Step step = Apply(*key); step != Step::kGoOn) return step;
  }
  return Step::kGoOn;
}

LineEditor::Session::Step LineEditor::Session::Apply(const DecodedKey& key) {
  if (std::optional<unsigned char> byte = SignalKeyByte(key.key)) {
    hold_.ActAsSignalKey(*byte);
    // A stop comes before the keys after it, as the terminal's would.
    signals_.LetIn();
    return Step::kGoOn;
  }
  if (key.key == EditKey::kEditExternally) {
    model_.Apply(key);
    if (editor_command_) EditExternally();
    return Step::kGoOn;
  }
  if (HoldTab(key)) return Step::kGoOn;
  switch (model_.Apply(key)) {
    case EditModel::Outcome::kNone:
      return Step::kGoOn;
    case EditModel::Outcome::kListCandidates:
      ShowCandidates();
      return Step::kGoOn;
    case EditModel::Outcome::kRedraw:
      stale_ = true;
      return Step::kGoOn;
    case EditModel::Outcome::kClearScreen:
      ClearScreen();
      return Step::kGoOn;
    case EditModel::Outcome::kAccept:
      return Step::kAccepted;
    case EditModel::Outcome::kEndOfInput:
      return Step::kEndOfInput;
  }
  return Step::kGoOn;
}

EditOptions LineEditor::Session::ModelOptions(const EditOptions& options) {
  EditOptions model_options = options;
  if (options.read_candidates) {
    model_options.candidates = [this] { return std::move(read_); };
  }
  return model_options;
}

bool LineEditor::Session::HoldTab(const DecodedKey& key) {
  // The model asks for candidates only with the cursor at the end.
  if (key.key != EditKey::kTab || !read_candidates_ || read_done_ ||
      model_.cursor() != model_.text().size()) {
    return false;
  }
  if (!read_in_progress_) {
    read_in_progress_ = read_candidates_();
    if (!read_in_progress_) {
      read_done_ = true;
      return false;
    }
  }
  // Tabs in a row on the same answer count, as they would once read: the
  // second lists the candidates.
  if (tabs_held_ > 0 && model_.text() == text_at_tab_) {
    ++tabs_held_;
  } else {
    tabs_held_ = 1;
    text_at_tab_ = model_.text();
  }
  if (read_in_progress_->fd() < 0) candidates_ready_ = true;
  return true;
}

LineEditor::Session::Step LineEditor::Session::ContinueRead() {
  if (!read_in_progress_) return Step::kGoOn;
  std::optional<std::vector<std::string>> got = read_in_progress_->Continue();
  if (!got) return Step::kGoOn;
  read_in_progress_.reset();
  read_ = std::move(*got);
  read_done_ = true;
  if (tabs_held_ == 0) return Step::kGoOn;
  const int tabs = std::exchange(tabs_held_, 0);
  // The answer as it now stands: where it changed since the Tab, the Tab
  // acts only if it still completes it (it never types a tab then).
  const std::string& text = model_.text();
  if (text != text_at_tab_) {
    if (model_.cursor() != text.size()) return Step::kGoOn;
    const bool fits = std::any_of(
        read_.begin(), read_.end(), [&](const std::string& candidate) {
          return candidate.size() > text.size() && candidate.starts_with(text);
        });
    if (!fits) return Step::kGoOn;
  }
  Step step = Step::kGoOn;
  for (int i = 0; i < tabs && step == Step::kGoOn; ++i) {
    step = Apply(DecodedKey{EditKey::kTab, {}});
  }
  return step;
}

void LineEditor::Session::Draw(bool everything) {
  const ScreenSize size = editor_.Size();
  size_t changed_from = model_.TakeChange();
  if (everything) changed_from = 0;
  WriteDrawing(
      renderer_.Update(model_.text(), model_.cursor(), changed_from, size),
      size);
}

void LineEditor::Session::DrawAnew() {
  const ScreenSize size = editor_.Size();
  model_.TakeChange();  // all of it is drawn
  WriteDrawing(renderer_.DrawAnew(model_.text(), model_.cursor(), size), size);
}

void LineEditor::Session::ClearScreen() {
  const ScreenSize size = editor_.Size();
  model_.TakeChange();
  WriteDrawing(renderer_.ClearScreen(model_.text(), model_.cursor(), size),
               size);
}

void LineEditor::Session::ShowCandidates() {
  // Below the answer as drawn, then prompt and answer anew under the list,
  // as a shell lists completions.
  const ScreenSize size = editor_.Size();
  const std::string list =
      ListCandidates(model_.listed(), model_.chosen(), size);
  std::string bytes;
  // A Tab that chooses from the list shown marks its choice there, written
  // over the list, when it is still in the window.
  std::optional<std::string> to_list;
  if (model_.chosen()) to_list = renderer_.AboveDrawing(list_rows_, size);
  if (to_list) {
    bytes = std::move(*to_list);
  } else {
    // Keys that came in the same read as the Tab are drawn first, as they
    // would have been one by one.
    bytes = renderer_.Update(model_.text(), model_.cursor(),
                             model_.TakeChange(), size);
    bytes.append(renderer_.ToEnd(size)).append("\r\n");
  }
  bytes.append(list);
  list_rows_ = static_cast<int>(std::count(list.begin(), list.end(), '\n'));
  model_.TakeChange();
  bytes.append(renderer_.DrawAnew(model_.text(), model_.cursor(), size));
  WriteDrawing(bytes, size);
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

void LineEditor::Session::EditExternally() {
  const std::optional<std::string> command = editor_command_();
  // What the editor leaves comes after the answer as it stands.
  if (stale_) Draw();
  hold_.NoteWayToEnd("");
  editor_.out_.Write(renderer_.ToEnd(editor_.Size()) + "\r\n");
  std::string note(kNoEditorText);
  if (command) {
    hold_.Release();
    EditorRun run = RunEditor(*command, model_.text(), *signals_.wait_mask());
    // A terminal gone meanwhile is found gone at the next read.
    hold_.Retake();
    // Stopped with the editor and continued, or resized meanwhile: all is
    // drawn anew here anyway.
    signals_.TakeContinued();
    signals_.ForgetContinue();
    signals_.TakeResized();
    note = std::move(run.failure);
    if (run.saved) {
      EditedAnswer answer = AnswerFromEditor(*run.saved, paragraph_);
      if (answer.cut) note = kRestLeftOutText;
      model_.StartFrom(answer.text);
    }
  }
  if (!note.empty()) editor_.out_.Write(note + "\r\n");
  DrawAnew();
}

LineEditor::Answer LineEditor::Session::Accept() {
  hold_.NoteWayToEnd("");
  renderer_.Finish(model_.text(), editor_.Size(), editor_.out_);
  hold_.NoteFinished();
  // A line break pasted into a one-line answer ends it; the rest of the
  // paste answers the questions that follow.
  editor_.carried_paste_ = model_.TakeRest();
  editor_.TakeWhatIsReady(cr_at_end_);
  Answer answer;
  answer.text = model_.TakeText();
  editor_.history_.Add(answer.text);
  return answer;
}

LineEditor::Answer LineEditor::Session::EndOfInput() {
  if (stale_) Draw();
  editor_.TakeWhatIsReady(false);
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

LineEditor::Answer LineEditor::ReadLine(std::string_view prompt,
                                        const EditOptions& options) {
  Session session(*this, prompt, options);
  return session.Run();
}

void LineEditor::TakeWhatIsReady(bool after_cr) {
  // When more than the answer came (a paste, keys typed ahead), the rest of
  // it may still be on its way through the terminal: wait for a short quiet
  // gap then. So does a CR that ended what was read, for the LF of a CR LF
  // (one line end), which comes at once if at all: a LF later is a key of
  // its own. Otherwise nothing is waited for.
  for (;;) {
    const bool more = after_cr || !decoder_.empty() || !carried_paste_.empty();
    if (input_.Read(more ? kRestOfKeyMs : 0, nullptr) !=
        TerminalInput::Result::kBytes) {
      return;
    }
    std::string_view bytes = input_.bytes();
    if (after_cr && bytes.front() == '\n') bytes.remove_prefix(1);
    after_cr = false;
    decoder_.Feed(bytes);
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
