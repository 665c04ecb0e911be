#ifndef COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_
#define COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "line_editor/candidate_read.h"
#include "line_editor/confirm_gate.h"
#include "line_editor/key_decoder.h"
#include "line_editor/line_layout.h"
#include "line_editor/row_note.h"

namespace commitform {

// How one answer is edited.
struct EditOptions {
  // Line breaks may be part of the answer: a paste keeps them, Alt-Enter
  // types one, and Up and Down move between its lines.
  bool paragraph = false;
  // The text the answer starts from, the cursor at its end: a suggestion
  // (EditModel::suggested()) until the first key.
  std::string initial;
  // What Tab may complete the answer to; none when empty. Called at most
  // once per answer, at the first Tab that needs it.
  std::function<std::vector<std::string>()> candidates;
  // Shown each paste (line breaks as LF, checked as any paste is) before it
  // is let in. A text it returns takes the place of the whole answer
  // instead, the cursor at its end, as one step for undo, and is a
  // suggestion as a start is; nullopt lets the paste in as usual. None:
  // every paste is let in.
  std::function<std::optional<std::string>(std::string_view paste)> take_paste;
  // Instead of `candidates`, for candidates that take a while to find: starts
  // their read (nullptr: there are none), at the first Tab that needs them.
  // The answer is edited meanwhile; that Tab acts once they have come, on
  // the answer as it then stands, and only where it still completes it.
  // The line editor's; the model itself does not use it.
  std::function<std::unique_ptr<CandidateRead>()> read_candidates;
  // A note to show at the right end of the answer's first row while it is
  // edited, given the answer as it stands (LineRenderer::SetNote); none when
  // empty. The line editor's, as above.
  std::function<RowNote(std::string_view text)> row_note;
  // The command of the editor that Ctrl-X Ctrl-E opens the answer in, run
  // by the shell with the path of a file that holds the answer after it;
  // nullopt when there is none. Called each time, as the editor's
  // setting may change meanwhile. None: Ctrl-X Ctrl-E does nothing. The
  // line editor's; the model itself does not use it.
  std::function<std::optional<std::string>()> editor_command;
  // Whether the answer may be confirmed yet (nullptr: at once). Until the
  // gate opens an Enter waits, and the keys after it wait with it, for what
  // follows; once it closes, the answer ends unconfirmed and what was drawn
  // for it is erased, `rows_above` rows above the prompt included. The
  // caller keeps the gate for the answer's life. The line editor's.
  ConfirmGate* confirm_gate = nullptr;
  int rows_above = 0;
};

// The answers given before, oldest first, for Up and Down to recall.
class History {
 public:
  // Keeps `answer` unless it is empty or the same as the newest entry.
  void Add(std::string_view answer);
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// One answer being edited: its text and the cursor, a byte offset at a
// character boundary. The text is valid UTF-8 without control characters
// other than tab and (in a paragraph answer) line feed. A character is an
// extended grapheme cluster (grapheme.h), so that the cursor, deletion,
// Ctrl-T, word motion and completion never part a letter from its accent,
// nor the pieces of a flag or of an emoji sequence. Knows nothing of
// terminals; the caller decodes keys and draws the result.
//
// Words, for the word keys, are runs of Han characters or of other letters
// and digits; white space and punctuation of every width separate them.
// Ctrl-Y puts back what the last deletion of a word or line took, deletions
// in a row together. Undo goes back one step at a time to the answer as it
// started: a paste, a deletion, a completion, a recalled answer or a new
// start (StartFrom) is a step, and characters typed one after another are a
// step per word, the white space and punctuation after a word with it.
//
// Up and Down move by the rows the answer is drawn in (SetScreen), and only
// from its first or last row through the history.
//
// An answer that starts from a text has it as a suggestion, which steps
// aside at the first key: Enter keeps it; a key that inserts (characters, a
// paste, Ctrl-Y, Alt-Enter) puts what it inserts in its place; a key that
// deletes removes it whole (the keys that delete words and lines for Ctrl-Y
// to put back); any other key that edits or moves (the cursor keys, Tab, the
// history, Ctrl-T) makes it ordinary text and acts on it. Undo brings a
// replaced or removed suggestion back as it was.
//
// A key costs what it changes: no key looks at more of the text than the
// characters it moves over or edits (and a run of flags, whose pairs count
// from the run's start). Up and Down keep the rows they laid out, and lay
// out again only those from the last change to the row after the cursor's.
class EditModel {
 public:
  // What the caller does after a key.
  enum class Outcome {
    kNone,            // nothing visible changed
    kRedraw,          // text or cursor changed: draw the answer again
    kClearScreen,     // clear the screen and draw the answer at the top
    kAccept,          // the answer is text()
    kEndOfInput,      // Ctrl-D on an empty answer
    kListCandidates,  // show listed() below the answer, then draw it anew
  };

  // Up and Down step through `history` (newest first) and back to the answer
  // being typed. It may be null (no history); otherwise it must outlive the
  // model and not change while the model is used.
  EditModel(const History* history, const EditOptions& options);

  Outcome Apply(const DecodedKey& key);

  // The answer starts anew from `text`, as from EditOptions::initial: the
  // cursor at its end, and a suggestion until the next key. One step for
  // undo. kRedraw.
  Outcome StartFrom(std::string_view text);

  // The answer is drawn after `prompt` in rows `columns()` wide, which Up
  // and Down move by; until this is called, rows are lines.
  void SetScreen(std::string prompt, std::function<int()> columns);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  // The text is a suggestion, not yet touched by a key: drawn marked.
  bool suggested() const { return suggested_; }

  // The lowest byte offset of text() that changed since the last call, at a
  // character boundary (npos: none; the cursor may have moved). At first,
  // 0 when the answer starts from a text.
  size_t TakeChange();

  // After kAccept from a paste into a one-line answer: what came after the
  // paste's first line break (line breaks as LF, checked as any paste is),
  // for the answers that follow. Empty otherwise.
  std::string TakeRest();

  // After kAccept: the answer, moved out of the model, which is not used
  // again.
  std::string TakeText() { return std::move(text_); }

  // After kListCandidates: the completions of the answer, in the order the
  // candidates came, and which of them the answer now is (after the Tab
  // that listed them, none: further Tabs and Shift-Tabs choose one).
  const std::vector<std::string>& listed() const { return listed_; }
  std::optional<size_t> chosen() const { return chosen_; }

 private:
  // One change of the text, as undo takes it back: at `at`, `inserted` bytes
  // took the place of `removed`.
  struct Step {
    size_t at;
    std::string removed;
    size_t inserted;
    size_t cursor;         // before the change
    size_t history_index;  // before the change
    bool typing;           // characters typed, which later ones may join
    bool suggested;        // before the change
  };

  // The key's action, once a suggestion has stepped aside.
  Outcome Act(const DecodedKey& key, EditKey last_key, bool kills_go_on);
  // The first key at a suggestion: the outcome of one that deletes it, or
  // nullopt once the key may act (the suggestion made ordinary text unless
  // the key inserts, which replaces it).
  std::optional<Outcome> StepAside(EditKey key);

  Outcome Type(std::string_view characters);
  Outcome Insert(std::string_view characters);
  Outcome Paste(std::string_view bytes);
  Outcome Tab(bool after_tab, bool backward);
  // Puts the next (or previous) of the candidates listed into the answer.
  Outcome Choose(bool backward);
  // The candidates the answer is the beginning of.
  std::vector<std::string> Matches();
  // Whether there was more to complete.
  bool CompleteToCommonPrefix(const std::vector<std::string>& matches);
  // Deletes [from, to) for Ctrl-Y, after what the deletion just before
  // took if `go_on`.
  Outcome Kill(size_t from, size_t to, bool go_on);
  Outcome Yank();
  Outcome Transpose();
  Outcome Undo();
  Outcome MoveUp();
  Outcome MoveDown();
  Outcome MoveByRow(bool up);
  Outcome Older();
  Outcome Newer();
  Outcome Recall(size_t index);
  // `text` as this answer may hold it.
  std::string Editable(std::string_view text) const;

  // Replaces `length` bytes at `from` with `with` and puts the cursor at
  // `cursor`, or past the marks that follow it when they now join the
  // character before; recorded as a step for undo, joining the last one if
  // `typing` continues it. A suggestion is replaced whole instead.
  void ReplaceAsStep(size_t from, size_t length, std::string_view with,
                     size_t cursor, bool typing = false);
  // The same, recorded nowhere: for undo itself, and for changes that amend
  // the last step.
  void ReplaceUnrecorded(size_t from, size_t length, std::string_view with,
                         size_t cursor);
  Outcome MoveTo(size_t cursor);
  // Deletes [from, to) and leaves the cursor at `from`.
  Outcome Delete(size_t from, size_t to);

  bool IsBoundary(size_t at) const;
  size_t NextBoundary(size_t at) const;
  size_t PreviousBoundary(size_t at) const;
  char32_t CharBefore(size_t at) const;
  size_t WordStartBefore(size_t at) const;
  size_t WordEndAfter(size_t at) const;
  int RowWidth() const;
  // The boundary of the row from offset `from` to `to` of `content` (`to`
  // included if `through`) nearest to `goal` column without passing it.
  size_t AtColumn(const PromptedText& content, size_t from, size_t to,
                  bool through, int columns, int goal) const;

  const History* history_;
  const bool paragraph_;
  size_t history_index_;  // entries().size() while on the answer being typed
  std::string typed_;     // the answer being typed, kept while in the history
  std::string text_;
  size_t cursor_ = 0;
  bool suggested_ = false;
  size_t changed_from_;
  std::string rest_;
  // The column Up and Down keep to, while they follow one another.
  std::optional<int> goal_column_;
  // The key being applied, and the one before it, ignored keys apart.
  EditKey last_key_ = EditKey::kIgnored;
  EditKey previous_key_ = EditKey::kIgnored;
  std::vector<Step> undo_;
  std::string killed_;  // for Ctrl-Y
  std::function<std::vector<std::string>()> candidates_source_;
  std::function<std::optional<std::string>(std::string_view)> take_paste_;
  std::optional<std::vector<std::string>> candidates_;
  std::vector<std::string> listed_;
  size_t listed_from_ = 0;  // the answer's size when they were listed
  std::optional<size_t> chosen_;
  std::string prompt_;
  std::function<int()> columns_;
  RowLayout rows_;  // of the prompt and the text, for Up and Down
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_EDIT_MODEL_H_
