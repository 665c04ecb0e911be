#include "line_editor/line_editor.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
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

// How long a quiet gap ends what comes with an answer's end (the rest of a
// paste, keys typed ahead), and how soon the LF of a CR LF line end comes
// after its CR: terminals send a key in one piece.
constexpr int kRestOfKeysMs = 50;
constexpr auto kRestOfKeys = std::chrono::milliseconds(kRestOfKeysMs);

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;

bool IsSignalKey(EditKey key) {
  return key == EditKey::kInterrupt || key == EditKey::kQuit ||
         key == EditKey::kSuspend;
}

bool TerminalIsGone(TerminalInput::Result result) {
  return result == TerminalInput::Result::kHungUp ||
         result == TerminalInput::Result::kFailed;
}

}  // namespace

// The terminal held, and the signals handled while it is.
struct LineEditor::Held {
  Held(int in_fd, int out_fd) : terminal(in_fd, out_fd) {}
  EditorSignals signals;  // before the hold: there until it is given back
  TerminalHold terminal;
};

// One answer being edited, on the terminal held for it: the editor's loop
// and its parts.
class LineEditor::Session {
 public:
  Session(LineEditor& editor, std::string_view prompt,
          const EditOptions& options)
      : editor_(editor),
        signals_(editor.held_->signals),
        hold_(editor.held_->terminal),
        renderer_(prompt),
        model_(&editor.history_, ModelOptions(options)),
        read_candidates_(options.read_candidates),
        editor_command_(options.editor_command),
        paragraph_(options.paragraph),
        gate_(options.confirm_gate),
        rows_above_(options.rows_above),
        // A start, or a note, is drawn before the first key.
        undrawn_(!options.initial.empty() || options.row_note) {
    model_.SetScreen(std::string(prompt),
                     [&editor] { return editor.Size().columns; });
    renderer_.MarkText(model_.suggested());
    renderer_.SetNote(options.row_note);
    hold_.NoteAnswerBegun();
    editor.decoder_.SetSignalKeys(hold_.signal_keys());
  }

  EditedLine Run();

 private:
  enum class Step { kGoOn, kAccepted, kEndOfInput, kGateClosed };

  // Applies one key, or every whole key that has come.
  Step Apply(const DecodedKey& key);
  Step ApplyKeys();
  // The next key: those kept from an answer before come first, but while
  // this answer's end waits for its gate.
  std::optional<DecodedKey> NextKey();
  // Waits for input (or a signal) and takes what comes; nullopt while the
  // terminal is there.
  std::optional<TerminalInput::Result> Wait();
  // Notes which of the descriptors waited for beside the keys is readable.
  void NoteReady(const TerminalInput& input);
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
  EditedLine Accept();
  EditedLine EndOfInput();
  EditedLine GateClosed();
  EditedLine Lost(TerminalInput::Result result);

  // The options as the model takes them: candidates read beside the keys
  // reach it once they have come.
  EditOptions ModelOptions(const EditOptions& options);
  // A Tab that needs candidates still to be read starts their read and
  // waits for it: true when the key is taken so.
  bool HoldTab(const DecodedKey& key);
  // Takes what the candidate read brings; once it is done, the Tabs held
  // act if the answer still fits them.
  Step ContinueRead();
  // An end of the answer (Enter, or the end-of-input key) while the gate is
  // pending waits for it; the keys after it are kept for what follows.
  Step EndOrWait(Step end);
  // Takes what the gate brings: an end that waited goes on once it opens.
  Step ContinueGate();

  LineEditor& editor_;
  EditorSignals& signals_;
  TerminalHold& hold_;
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
  // The gate on the answer's end, until it opens.
  ConfirmGate* gate_;
  bool gate_ready_ = false;  // its descriptor is readable
  // The end that waits for the gate to open.
  Step waiting_end_ = Step::kGoOn;
  // The rows above the drawing that are this answer's, erased with it when
  // the gate closes, as far as they are known to be there still.
  int rows_above_;
  bool undrawn_;  // the screen does not show the model's state
  // The rows of the candidate list last shown, just above the drawing.
  int list_rows_ = 0;
};

LineEditor::EditedLine LineEditor::Session::Run() {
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
  gate_ready_ = gate_ != nullptr;  // it may have decided already
  for (;;) {
    if (step == Step::kGoOn && gate_ready_) {
      gate_ready_ = false;
      step = ContinueGate();
    }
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
      case Step::kGateClosed:
        return GateClosed();
      case Step::kGoOn:
        break;
    }
    if (std::optional<TerminalInput::Result> lost = Wait()) return Lost(*lost);
  }
}

std::optional<TerminalInput::Result> LineEditor::Session::Wait() {
  TerminalInput& input = editor_.input_;
  const int others[] = {read_in_progress_ ? read_in_progress_->fd() : -1,
                        gate_ ? gate_->fd() : -1};
  // Input that is there already (the rest of a paste, keys typed ahead) is
  // taken before drawing: what has come is drawn once.
  TerminalInput::Result got = input.Read(0, nullptr, others);
  if (got == TerminalInput::Result::kOtherReady) {
    NoteReady(input);
    return std::nullopt;
  }
  if (got == TerminalInput::Result::kBytes) {
    editor_.Take(input.bytes());
    return std::nullopt;
  }
  if (TerminalIsGone(got)) return got;
  bool everything = false;
  if (signals_.TakeContinued()) {
    // The shell has used the terminal meanwhile: its settings, its paste
    // mode and what it shows. Continued in the background, this waits
    // until the process is in the foreground, and the continue that brings
    // it there needs no second drawing.
    hold_.Retake();
    signals_.ForgetContinue();
    rows_above_ = 0;  // the shell has written below them
    DrawAnew();
  }
  if (signals_.TakeResized()) everything = undrawn_ = true;
  if (undrawn_) Draw(everything);
  // Stop, continue and resize are let in only here, while nothing else is
  // done: none comes between the look at them above and the wait.
  // Each -1 where it sets no limit.
  const int quiet_ms = editor_.decoder_.QuietLimitMs().value_or(-1);
  const int gate_ms = gate_ ? gate_->DueInMs().value_or(-1) : -1;
  int timeout = quiet_ms;
  if (gate_ms >= 0 && (timeout < 0 || gate_ms < timeout)) timeout = gate_ms;
  got = input.Read(timeout, signals_.wait_mask(), others);
  switch (got) {
    case TerminalInput::Result::kOtherReady:
      NoteReady(input);
      break;
    case TerminalInput::Result::kBytes:
      editor_.Take(input.bytes());
      break;
    case TerminalInput::Result::kTimeout:
      if (quiet_ms >= 0 && quiet_ms == timeout) editor_.decoder_.TimedOut();
      if (gate_ms >= 0 && gate_ms == timeout) gate_ready_ = true;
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

void LineEditor::Session::NoteReady(const TerminalInput& input) {
  if (input.other_ready(0)) candidates_ready_ = true;
  if (input.other_ready(1)) gate_ready_ = true;
}

std::optional<DecodedKey> LineEditor::Session::NextKey() {
  std::deque<DecodedKey>& ahead = editor_.keys_ahead_;
  if (waiting_end_ == Step::kGoOn && !ahead.empty()) {
    DecodedKey key = std::move(ahead.front());
    ahead.pop_front();
    return key;
  }
  return editor_.NextKey();
}

LineEditor::Session::Step LineEditor::Session::ApplyKeys() {
  while (std::optional<DecodedKey> key = NextKey()) {
    // Once the answer's end waits, the keys after it are the next answer's;
    // the signal keys still act at once.
    if (waiting_end_ != Step::kGoOn && !IsSignalKey(key->key)) {
      editor_.keys_ahead_.push_back(std::move(*key));
      continue;
    }
    if (Step step = Apply(*key); step != Step::kGoOn) return step;
  }
  return Step::kGoOn;
}

LineEditor::Session::Step LineEditor::Session::Apply(const DecodedKey& key) {
  if (IsSignalKey(key.key)) {
    hold_.ActAsSignalKey(key.key);
    // A stop comes before the keys after it, as the terminal's would.
    signals_.DeliverPending();
    return Step::kGoOn;
  }
  if (key.key == EditKey::kEditExternally) {
    model_.Apply(key);
    if (editor_command_) EditExternally();
    return Step::kGoOn;
  }
  if (HoldTab(key)) return Step::kGoOn;
  const EditModel::Outcome outcome = model_.Apply(key);
  renderer_.MarkText(model_.suggested());
  switch (outcome) {
    case EditModel::Outcome::kNone:
      return Step::kGoOn;
    case EditModel::Outcome::kListCandidates:
      ShowCandidates();
      return Step::kGoOn;
    case EditModel::Outcome::kRedraw:
      undrawn_ = true;
      return Step::kGoOn;
    case EditModel::Outcome::kClearScreen:
      ClearScreen();
      return Step::kGoOn;
    case EditModel::Outcome::kAccept:
      return EndOrWait(Step::kAccepted);
    case EditModel::Outcome::kEndOfInput:
      return EndOrWait(Step::kEndOfInput);
  }
  return Step::kGoOn;
}

LineEditor::Session::Step LineEditor::Session::EndOrWait(Step end) {
  if (gate_ == nullptr) return end;
  waiting_end_ = end;
  // As at an end: the candidates are not read any further.
  read_in_progress_.reset();
  tabs_held_ = 0;
  return Step::kGoOn;
}

LineEditor::Session::Step LineEditor::Session::ContinueGate() {
  switch (gate_->Continue()) {
    case ConfirmGate::State::kPending:
      return Step::kGoOn;
    case ConfirmGate::State::kOpen:
      gate_ = nullptr;
      return std::exchange(waiting_end_, Step::kGoOn);
    case ConfirmGate::State::kClosed:
      return Step::kGateClosed;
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
    // Candidates known already (read at an earlier question) are taken at
    // once: nothing would wake the wait for a held Tab.
    if (read_in_progress_->fd() < 0) {
      ContinueRead();
      if (read_done_) return false;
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
  rows_above_ = 0;  // cleared with the window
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
    rows_above_ -= list_rows_;  // the list is written anew in its place
  } else {
    // Keys that came in the same read as the Tab are drawn first, as they
    // would have been one by one.
    bytes = renderer_.Update(model_.text(), model_.cursor(),
                             model_.TakeChange(), size);
    bytes.append(renderer_.ToEnd(size)).append("\r\n");
    rows_above_ += renderer_.DrawnRows();
  }
  bytes.append(list);
  list_rows_ = static_cast<int>(std::count(list.begin(), list.end(), '\n'));
  rows_above_ += list_rows_;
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
  undrawn_ = false;
}

void LineEditor::Session::EditExternally() {
  const std::optional<std::string> command = editor_command_();
  // What the editor leaves comes after the answer as it stands.
  if (undrawn_) Draw();
  hold_.NoteWayToEnd("");
  editor_.out_.Write(renderer_.ToEnd(editor_.Size()) + "\r\n");
  rows_above_ = 0;  // what comes now is written below them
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
      renderer_.MarkText(model_.suggested());
    }
  }
  if (!note.empty()) editor_.out_.Write(note + "\r\n");
  DrawAnew();
}

LineEditor::EditedLine LineEditor::Session::Accept() {
  hold_.NoteWayToEnd("");
  renderer_.Finish(model_.text(), editor_.Size(), editor_.out_);
  hold_.NoteFinished();
  // A line break pasted into a one-line answer ends it; the rest of the
  // paste answers the questions that follow.
  editor_.carried_paste_ = model_.TakeRest();
  editor_.TakeWhatIsReady();
  EditedLine answer;
  answer.text = model_.TakeText();
  editor_.history_.Add(answer.text);
  return answer;
}

LineEditor::EditedLine LineEditor::Session::EndOfInput() {
  if (undrawn_) Draw();
  editor_.TakeWhatIsReady();
  EditedLine answer;
  answer.end = End::kEndOfInput;
  return answer;
}

LineEditor::EditedLine LineEditor::Session::GateClosed() {
  hold_.NoteWayToEnd("");
  editor_.out_.Write(renderer_.Erase(rows_above_, editor_.Size()));
  hold_.NoteFinished();
  // Keys typed meanwhile are not left for whatever reads the terminal next.
  editor_.TakeWhatIsReady();
  EditedLine answer;
  answer.end = End::kGateClosed;
  return answer;
}

LineEditor::EditedLine LineEditor::Session::Lost(TerminalInput::Result result) {
  EditedLine answer;
  answer.end =
      result == TerminalInput::Result::kHungUp ? End::kHungUp : End::kError;
  return answer;
}

LineEditor::LineEditor(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), out_(out_fd), input_(in_fd) {}

LineEditor::~LineEditor() = default;

bool LineEditor::HoldNow() {
  if (!held_) held_ = std::make_unique<Held>(in_fd_, out_fd_);
  if (held_->terminal.error() == 0) {
    hold_across_answers_ = true;
    return true;
  }
  held_.reset();
  return false;
}

void LineEditor::GiveBack() {
  hold_across_answers_ = false;
  held_.reset();
}

LineEditor::EditedLine LineEditor::ReadLine(std::string_view prompt,
                                            const EditOptions& options) {
  if (!held_) held_ = std::make_unique<Held>(in_fd_, out_fd_);
  EditedLine answer;
  {
    Session session(*this, prompt, options);
    answer = session.Run();
  }
  // Held by HoldNow, the terminal stays held for the next answer: an Enter
  // typed before its prompt is a CR then, not the LF the terminal's own
  // line mode makes of it, which would pass for the rest of a CR LF. The
  // hold ends with an answer that ends the questions.
  const bool more = answer.end == End::kEnter || answer.end == End::kEndOfInput;
  if (!hold_across_answers_ || !more) GiveBack();
  return answer;
}

void LineEditor::Take(std::string_view bytes) {
  const auto now = std::chrono::steady_clock::now();
  if (cr_ended_read_ && !bytes.empty() && bytes.front() == '\n' &&
      now - last_read_at_ <= kRestOfKeys) {
    bytes.remove_prefix(1);
  }
  cr_ended_read_ = false;
  last_read_at_ = now;
  decoder_.Feed(bytes);
}

std::optional<DecodedKey> LineEditor::NextKey() {
  std::optional<DecodedKey> key = decoder_.Next();
  // Enter acts at once; a LF that follows its CR closely is dropped when it
  // comes (Take).
  if (key && key->key == EditKey::kEnter && key->text == "\r" &&
      decoder_.empty()) {
    cr_ended_read_ = true;
  }
  return key;
}

void LineEditor::TakeWhatIsReady() {
  // When more than the answer came (a paste, keys typed ahead), the rest of
  // it may still be on its way through the terminal: wait for a short quiet
  // gap then. Otherwise nothing is waited for.
  for (;;) {
    const bool more =
        !decoder_.empty() || !carried_paste_.empty() || !keys_ahead_.empty();
    if (input_.Read(more ? kRestOfKeysMs : 0, nullptr) !=
        TerminalInput::Result::kBytes) {
      return;
    }
    Take(input_.bytes());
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
