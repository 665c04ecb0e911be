#include "line_editor/edit_model.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/utf8.h"
#include "line_editor/char_width.h"
#include "line_editor/grapheme.h"
#include "line_editor/line_layout.h"

namespace commitform {
namespace {

constexpr size_t kNone = std::string::npos;
// The width of a row without a window: rows are the lines.
constexpr int kUnbounded = 1 << 28;

// What words are made of and separated by. Words are runs of Han
// characters or runs of other letters and digits; white space and
// punctuation of every width separate them, and so does a change from Han
// to Latin letters or digits, so that word keys stop inside Chinese text at
// its punctuation and at embedded English words, not only at spaces.
enum class CharClass { kSpace, kPunctuation, kHan, kOther };

bool IsPunctuation(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) ||
           (cp >= 0x5B && cp <= 0x60) || (cp >= 0x7B && cp <= 0x7E);
  }
  if (cp <= 0xFF) {
    // Latin-1 punctuation and symbols, less its letters and numbers.
    return (cp >= 0xA1 && cp <= 0xBF && cp != 0xAA && cp != 0xB2 &&
            cp != 0xB3 && cp != 0xB5 && cp != 0xB9 && cp != 0xBA &&
            !(cp >= 0xBC && cp <= 0xBE)) ||
           cp == 0xD7 || cp == 0xF7;
  }
  return (cp >= 0x2010 && cp <= 0x2027) ||  // dashes, quotes, ellipsis
         (cp >= 0x2030 && cp <= 0x205E) ||  // the rest of general punctuation
         (cp >= 0x2E00 && cp <= 0x2E7F) ||  // supplemental punctuation
         (cp >= 0x3001 && cp <= 0x3004) ||  // 、。〃〄
         (cp >= 0x3008 && cp <= 0x3020) ||  // brackets 「」《》【】, 〒 〓
         cp == 0x3030 || cp == 0x303D ||    // 〰 〽
         (cp >= 0xFE10 && cp <= 0xFE1F) ||  // vertical forms
         (cp >= 0xFE30 && cp <= 0xFE6F) ||  // compatibility and small forms
         (cp >= 0xFF01 && cp <= 0xFF0F) ||  // fullwidth ！＂＃ ... ／
         (cp >= 0xFF1A && cp <= 0xFF20) ||  // ：；＜＝＞？＠
         (cp >= 0xFF3B && cp <= 0xFF40) ||  // ［＼］＾＿｀
         (cp >= 0xFF5B && cp <= 0xFF65);  // ｛｜｝～ and halfwidth 。「」、・
}

bool IsHan(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x2FDF) ||  // radicals
         cp == 0x3005 || cp == 0x3007 ||    // 々 〇
         (cp >= 0x3021 && cp <= 0x3029) ||  // Hangzhou numerals
         (cp >= 0x3038 && cp <= 0x303B) || (cp >= 0x31C0 && cp <= 0x31EF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

CharClass ClassOf(char32_t cp) {
  if (IsWhiteSpace(cp)) return CharClass::kSpace;
  if (IsPunctuation(cp)) return CharClass::kPunctuation;
  if (IsHan(cp)) return CharClass::kHan;
  return CharClass::kOther;
}

bool IsInWord(CharClass c) {
  return c == CharClass::kHan || c == CharClass::kOther;
}

// The code point that starts at byte `at` of valid UTF-8.
char32_t CharAt(std::string_view text, size_t at) {
  return DecodeUtf8(text.substr(at)).code_point;
}

// The characters of `bytes` that an answer may hold: valid UTF-8 without
// controls, but for tabs and line breaks when `tabs_and_breaks` (CR LF and a
// lone CR then become LF). Everything else is dropped, as it would be if
// typed.
std::string Clean(std::string_view bytes, bool tabs_and_breaks) {
  std::string clean;
  clean.reserve(bytes.size());
  size_t kept = 0;  // start of the run of bytes kept as they are
  size_t at = 0;
  // Ends the run before `at` and goes on after `skip` bytes.
  auto drop = [&](size_t skip, std::string_view instead) {
    clean.append(bytes.substr(kept, at - kept));
    clean.append(instead);
    at += skip;
    kept = at;
  };
  while (at < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[at]);
    if (b >= 0x20 && b < 0x7F) {
      ++at;
    } else if (b < 0x80) {
      if (!tabs_and_breaks || (b != '\t' && b != '\r' && b != '\n')) {
        drop(1, {});
      } else if (b == '\r') {
        const bool crlf = at + 1 < bytes.size() && bytes[at + 1] == '\n';
        drop(crlf ? 2 : 1, "\n");
      } else {
        ++at;
      }
    } else {
      Utf8Char c = DecodeUtf8(bytes.substr(at));
      if (c.kind == Utf8Char::Kind::kValid && !IsControl(c.code_point)) {
        at += c.length;
      } else {
        drop(c.length, {});
      }
    }
  }
  clean.append(bytes.substr(kept));
  return clean;
}

}  // namespace

void History::Add(std::string_view answer) {
  if (answer.empty()) return;
  if (!entries_.empty() && entries_.back() == answer) return;
  entries_.emplace_back(answer);
}

EditModel::EditModel(const History* history, const EditOptions& options)
    : history_(history),
      paragraph_(options.paragraph),
      history_index_(history == nullptr ? 0 : history->entries().size()),
      candidates_source_(options.candidates),
      take_paste_(options.take_paste) {
  text_ = Editable(options.initial);
  cursor_ = text_.size();
  suggested_ = !text_.empty();
  changed_from_ = text_.empty() ? kNone : 0;
}

std::string EditModel::Editable(std::string_view text) const {
  std::string editable = Clean(text, true);
  // An answer read some other way may end with its line feed.
  while (!editable.empty() && editable.back() == '\n') editable.pop_back();
  // A paragraph recalled into a one-line answer keeps its words apart.
  if (!paragraph_) std::replace(editable.begin(), editable.end(), '\n', ' ');
  return editable;
}

size_t EditModel::TakeChange() { return std::exchange(changed_from_, kNone); }

std::string EditModel::TakeRest() { return std::exchange(rest_, {}); }

EditModel::Outcome EditModel::Apply(const DecodedKey& key) {
  // The signal keys are the editor's to act on; here they edit nothing.
  if (key.key == EditKey::kIgnored || key.key == EditKey::kInterrupt ||
      key.key == EditKey::kQuit || key.key == EditKey::kSuspend) {
    return Outcome::kNone;
  }
  const bool vertical = key.key == EditKey::kUp || key.key == EditKey::kDown;
  if (!vertical) goal_column_.reset();
  const bool tab = key.key == EditKey::kTab || key.key == EditKey::kBackTab;
  if (!tab) {
    listed_.clear();
    chosen_.reset();
  }
  const EditKey last_key = std::exchange(last_key_, key.key);
  previous_key_ = last_key;
  // Deletions in a row are put back together by one Ctrl-Y.
  const bool kills_go_on = last_key == EditKey::kDeleteWordBefore ||
                           last_key == EditKey::kDeleteWordAfter ||
                           last_key == EditKey::kDeleteToStart ||
                           last_key == EditKey::kDeleteToEnd;
  if (!suggested_) return Act(key, last_key, kills_go_on);
  if (std::optional<Outcome> deleted = StepAside(key.key)) return *deleted;
  const Outcome outcome = Act(key, last_key, kills_go_on);
  // A suggestion made ordinary text is drawn anew, without its mark.
  return outcome == Outcome::kNone && !suggested_ ? Outcome::kRedraw : outcome;
}

std::optional<EditModel::Outcome> EditModel::StepAside(EditKey key) {
  switch (key) {
    case EditKey::kBackspace:
    case EditKey::kDelete:
    case EditKey::kEndOfInput:
      return Delete(0, text_.size());
    case EditKey::kDeleteWordBefore:
    case EditKey::kDeleteWordAfter:
    case EditKey::kDeleteToStart:
    case EditKey::kDeleteToEnd:
      return Kill(0, text_.size(), false);
    case EditKey::kLeft:
    case EditKey::kRight:
    case EditKey::kWordLeft:
    case EditKey::kWordRight:
    case EditKey::kHome:
    case EditKey::kEnd:
    case EditKey::kTab:
    case EditKey::kBackTab:
    case EditKey::kTranspose:
    case EditKey::kUp:
    case EditKey::kDown:
      suggested_ = false;
      return std::nullopt;
    case EditKey::kInsert:  // replaced in ReplaceAsStep
    case EditKey::kPaste:
    case EditKey::kLineBreak:
    case EditKey::kYank:
    case EditKey::kEnter:  // kept
    case EditKey::kUndo:   // as ever: to the steps before it
    case EditKey::kRedraw:
    case EditKey::kInterrupt:
    case EditKey::kQuit:
    case EditKey::kSuspend:
    case EditKey::kEditExternally:  // the line editor's, which starts anew
    case EditKey::kIgnored:
      break;
  }
  return std::nullopt;
}

EditModel::Outcome EditModel::Act(const DecodedKey& key, EditKey last_key,
                                  bool kills_go_on) {
  switch (key.key) {
    case EditKey::kInsert:
      return Type(Clean(key.text, false));
    case EditKey::kPaste:
      return Paste(key.text);
    case EditKey::kLineBreak:
      if (!paragraph_) return Outcome::kNone;
      return Insert("\n");
    case EditKey::kTab:
    case EditKey::kBackTab:
      return Tab(last_key == EditKey::kTab || last_key == EditKey::kBackTab,
                 key.key == EditKey::kBackTab);
    case EditKey::kEnter:
      return Outcome::kAccept;
    case EditKey::kLeft:
      return cursor_ == 0 ? Outcome::kNone : MoveTo(PreviousBoundary(cursor_));
    case EditKey::kRight:
      return cursor_ == text_.size() ? Outcome::kNone
                                     : MoveTo(NextBoundary(cursor_));
    case EditKey::kWordLeft:
      return MoveTo(WordStartBefore(cursor_));
    case EditKey::kWordRight:
      return MoveTo(WordEndAfter(cursor_));
    case EditKey::kHome:
      return MoveTo(0);
    case EditKey::kEnd:
      return MoveTo(text_.size());
    case EditKey::kBackspace:
      if (cursor_ == 0) return Outcome::kNone;
      return Delete(PreviousBoundary(cursor_), cursor_);
    case EditKey::kEndOfInput:
      if (text_.empty()) return Outcome::kEndOfInput;
      [[fallthrough]];
    case EditKey::kDelete:
      if (cursor_ == text_.size()) return Outcome::kNone;
      return Delete(cursor_, NextBoundary(cursor_));
    case EditKey::kDeleteWordBefore:
      return Kill(WordStartBefore(cursor_), cursor_, kills_go_on);
    case EditKey::kDeleteWordAfter:
      return Kill(cursor_, WordEndAfter(cursor_), kills_go_on);
    case EditKey::kDeleteToStart:
      return Kill(0, cursor_, kills_go_on);
    case EditKey::kDeleteToEnd:
      return Kill(cursor_, text_.size(), kills_go_on);
    case EditKey::kYank:
      return Yank();
    case EditKey::kUndo:
      return Undo();
    case EditKey::kTranspose:
      return Transpose();
    case EditKey::kUp:
      return MoveUp();
    case EditKey::kDown:
      return MoveDown();
    case EditKey::kRedraw:
      return Outcome::kClearScreen;
    case EditKey::kInterrupt:
    case EditKey::kQuit:
    case EditKey::kEditExternally:
      // The line editor's to act on; here it only ends what the keys
      // before it began (Tabs through a list, deletions in a row).
      return Outcome::kNone;
    case EditKey::kSuspend:
    case EditKey::kIgnored:
      break;
  }
  return Outcome::kNone;
}

EditModel::Outcome EditModel::StartFrom(std::string_view text) {
  goal_column_.reset();
  listed_.clear();
  chosen_.reset();
  last_key_ = previous_key_ = EditKey::kIgnored;
  const std::string editable = Editable(text);
  // The same text again is no step to undo.
  if (editable == text_) {
    MoveTo(text_.size());
  } else {
    ReplaceAsStep(0, text_.size(), editable, editable.size());
  }
  suggested_ = !text_.empty();
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Type(std::string_view characters) {
  if (characters.empty()) return Outcome::kNone;
  ReplaceAsStep(cursor_, 0, characters, cursor_ + characters.size(), true);
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Insert(std::string_view characters) {
  if (characters.empty()) return Outcome::kNone;
  ReplaceAsStep(cursor_, 0, characters, cursor_ + characters.size());
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Paste(std::string_view bytes) {
  std::string clean = Clean(bytes, true);
  if (take_paste_) {
    if (std::optional<std::string> answer = take_paste_(clean)) {
      const std::string text = Editable(*answer);
      ReplaceAsStep(0, text_.size(), text, text.size());
      suggested_ = !text_.empty();
      return Outcome::kRedraw;
    }
  }
  if (!paragraph_) {
    // The first line answers this question; the rest goes on to the next.
    const size_t line_break = clean.find('\n');
    if (line_break != kNone) {
      rest_.assign(clean, line_break + 1);
      clean.resize(line_break);
      // A paste takes a suggestion's place even where its first line is
      // empty.
      if (clean.empty() && suggested_) Delete(0, text_.size());
      Insert(clean);
      return Outcome::kAccept;
    }
  }
  return Insert(clean);
}

// Completes the whole answer, the cursor at its end, to the candidates it
// begins: to the one, or to as much as the several have in common. When
// nothing more is common to them, a second Tab in a row lists them, and
// further Tabs (Shift-Tabs) put the next (previous) of them into the answer.
// When nothing matches, Tab types a tab into a paragraph and does nothing
// in a one-line answer, which never holds one from a key.
EditModel::Outcome EditModel::Tab(bool after_tab, bool backward) {
  if (after_tab && !listed_.empty()) return Choose(backward);
  listed_.clear();
  chosen_.reset();
  if (backward) return Outcome::kNone;
  if (candidates_source_ && cursor_ == text_.size()) {
    std::vector<std::string> matches = Matches();
    if (!matches.empty()) {
      if (CompleteToCommonPrefix(matches)) return Outcome::kRedraw;
      if (matches.size() == 1 || !after_tab) return Outcome::kNone;
      listed_ = std::move(matches);
      listed_from_ = text_.size();
      return Outcome::kListCandidates;
    }
  }
  return paragraph_ ? Insert("\t") : Outcome::kNone;
}

// The candidates listed all begin with the answer as it was then: only what
// follows it is replaced, and undo takes the choosing back as one step.
EditModel::Outcome EditModel::Choose(bool backward) {
  const size_t count = listed_.size();
  size_t next = backward ? count - 1 : 0;
  if (chosen_) next = (*chosen_ + (backward ? count - 1 : 1)) % count;
  const std::string_view candidate = listed_[next];
  const std::string_view rest = candidate.substr(listed_from_);
  if (chosen_) {
    ReplaceUnrecorded(listed_from_, text_.size() - listed_from_, rest,
                      candidate.size());
    undo_.back().inserted = rest.size();
  } else {
    ReplaceAsStep(listed_from_, text_.size() - listed_from_, rest,
                  candidate.size());
  }
  chosen_ = next;
  return Outcome::kListCandidates;
}

std::vector<std::string> EditModel::Matches() {
  if (!candidates_) {
    candidates_.emplace();
    std::unordered_set<std::string> seen;
    for (const std::string& candidate : candidates_source_()) {
      std::string editable = Editable(candidate);
      if (!editable.empty() && seen.insert(editable).second) {
        candidates_->push_back(std::move(editable));
      }
    }
  }
  std::vector<std::string> matches;
  for (const std::string& candidate : *candidates_) {
    if (candidate.size() >= text_.size() &&
        candidate.compare(0, text_.size(), text_) == 0) {
      matches.push_back(candidate);
    }
  }
  return matches;
}

bool EditModel::CompleteToCommonPrefix(
    const std::vector<std::string>& matches) {
  const std::string_view first = matches.front();
  size_t common = first.size();
  for (const std::string& match : matches) {
    common = std::min<size_t>(
        common, std::mismatch(first.begin(), first.begin() + common,
                              match.begin(), match.end())
                        .first -
                    first.begin());
  }
  // Never part a character (a grapheme cluster) in any of them.
  const auto parts_one = [&] {
    return std::any_of(matches.begin(), matches.end(), [&](const auto& m) {
      return !IsGraphemeBoundary(m, common);
    });
  };
  while (common > text_.size() && parts_one()) --common;
  if (common <= text_.size()) return false;
  Insert(first.substr(text_.size(), common - text_.size()));
  return true;
}

EditModel::Outcome EditModel::Kill(size_t from, size_t to, bool go_on) {
  if (from == to) return Outcome::kNone;
  if (!go_on) killed_.clear();
  const std::string_view killed =
      std::string_view(text_).substr(from, to - from);
  // Killed backwards, the text goes before what was killed just now.
  if (to == cursor_) {
    killed_.insert(0, killed);
  } else {
    killed_.append(killed);
  }
  return Delete(from, to);
}

EditModel::Outcome EditModel::Yank() { return Insert(killed_); }

// Swaps the character before the cursor with the one under it, and moves
// past both; at the end of the answer, the two before it.
EditModel::Outcome EditModel::Transpose() {
  size_t middle = cursor_;
  if (middle == text_.size() && middle > 0) middle = PreviousBoundary(middle);
  if (middle == 0 || middle == text_.size()) return Outcome::kNone;
  const size_t from = PreviousBoundary(middle);
  const size_t to = NextBoundary(middle);
  std::string swapped = text_.substr(middle, to - middle);
  swapped.append(text_, from, middle - from);
  ReplaceAsStep(from, to - from, swapped, to);
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Undo() {
  if (undo_.empty()) return Outcome::kNone;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  ReplaceUnrecorded(step.at, step.inserted, step.removed, step.cursor);
  cursor_ = step.cursor;
  history_index_ = step.history_index;
  suggested_ = step.suggested;
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Older() {
  if (history_index_ == 0) return Outcome::kNone;
  return Recall(history_index_ - 1);
}

EditModel::Outcome EditModel::Newer() {
  if (history_ == nullptr || history_index_ == history_->entries().size()) {
    return Outcome::kNone;
  }
  return Recall(history_index_ + 1);
}

EditModel::Outcome EditModel::Recall(size_t index) {
  const std::vector<std::string>& entries = history_->entries();
  if (history_index_ == entries.size()) typed_ = text_;
  const std::string recalled =
      index == entries.size() ? typed_ : Editable(entries[index]);
  // Only what differs is redrawn.
  const size_t same =
      static_cast<size_t>(std::mismatch(text_.begin(), text_.end(),
                                        recalled.begin(), recalled.end())
                              .first -
                          text_.begin());
  ReplaceAsStep(same, text_.size() - same,
                std::string_view(recalled).substr(same), recalled.size());
  history_index_ = index;
  return Outcome::kRedraw;
}

void EditModel::SetScreen(std::string prompt, std::function<int()> columns) {
  prompt_ = std::move(prompt);
  columns_ = std::move(columns);
  rows_.Reset(1);  // laid out anew at the next Up or Down
}

int EditModel::RowWidth() const {
  return columns_ ? std::max(columns_(), 1) : kUnbounded;
}

EditModel::Outcome EditModel::MoveUp() { return MoveByRow(true); }

EditModel::Outcome EditModel::MoveDown() { return MoveByRow(false); }

// Up and Down move by the rows the answer is drawn in, wrapped or broken,
// to the place nearest the column they started from. Beyond the answer's
// first or last row they step through the history. The rows are kept from
// key to key, from the start to the last change: a key lays out only the
// rows from there to the row after the cursor's.
EditModel::Outcome EditModel::MoveByRow(bool up) {
  const int columns = RowWidth();
  if (columns != rows_.columns()) rows_.Reset(columns);
  const PromptedText content(prompt_, text_);
  const size_t at = prompt_.size() + cursor_;
  const size_t row = rows_.RowOf(content, at);
  if (!goal_column_) goal_column_ = rows_.ColumnAt(content, row, at);
  size_t target;
  if (up) {
    if (row == rows_.RowOf(content, prompt_.size())) {
      goal_column_.reset();
      return Older();
    }
    target = row - 1;
  } else {
    if (rows_.LayOutRows(content, row + 2) < row + 2) {
      goal_column_.reset();
      return Newer();
    }
    target = row + 1;
  }
  // The row's places run to the next row's start, or through the line
  // break or the text's end that ends it.
  const size_t from = rows_.start(content, target);
  size_t to = content.size();
  bool through = true;
  if (rows_.LayOutRows(content, target + 2) >= target + 2) {
    to = rows_.start(content, target + 1);
    through = content.Byte(to - 1) == '\n';
    if (through) --to;
  }
  return MoveTo(AtColumn(content, from, to, through, columns, *goal_column_));
}

size_t EditModel::AtColumn(const PromptedText& content, size_t from, size_t to,
                           bool through, int columns, int goal) const {
  const size_t prompt = prompt_.size();
  // A cluster may reach over a row's start: the nearest place in the row.
  size_t at = std::max(from, prompt) - prompt;
  if (!IsBoundary(at)) {
    const size_t next = NextBoundary(at);
    at = prompt + next < to || (through && prompt + next == to)
             ? next
             : PreviousBoundary(at);
  }
  const auto inside = [&](size_t offset) {
    return prompt + offset < to || (through && prompt + offset == to);
  };
  int column = WalkRow(content, from, 0, columns, prompt + at, nullptr).column;
  while (at < text_.size()) {
    const size_t next = NextBoundary(at);
    if (!inside(next)) break;
    const int after =
        WalkRow(content, prompt + at, column, columns, prompt + next, nullptr)
            .column;
    if (after > goal) break;
    at = next;
    column = after;
  }
  return at;
}

void EditModel::ReplaceAsStep(size_t from, size_t length, std::string_view with,
                              size_t cursor, bool typing) {
  if (suggested_) {
    // The first edit of a suggestion takes the place of all of it, the
    // cursor as far into what is put in as it was to be.
    cursor -= from;
    from = 0;
    length = text_.size();
  }
  Step* last = undo_.empty() ? nullptr : &undo_.back();
  // Characters typed one after another are undone a word at a time: they
  // join the step before unless they begin a word.
  const bool joins = typing && length == 0 && last != nullptr && last->typing &&
                     previous_key_ == EditKey::kInsert &&
                     last->at + last->inserted == from &&
                     !(from > 0 && IsInWord(ClassOf(CharAt(with, 0))) &&
                       ClassOf(CharBefore(from)) != ClassOf(CharAt(with, 0)));
  if (joins) {
    last->inserted += with.size();
  } else {
    undo_.push_back({from, text_.substr(from, length), with.size(), cursor_,
                     history_index_, typing, suggested_});
  }
  suggested_ = false;
  ReplaceUnrecorded(from, length, with, cursor);
}

void EditModel::ReplaceUnrecorded(size_t from, size_t length,
                                  std::string_view with, size_t cursor) {
  // A change may alter how the character before it looks: a mark that
  // joined it may go, or come.
  size_t changed = from;
  while (!IsBoundary(changed)) --changed;
  text_.replace(from, length, with);
  while (!IsBoundary(changed)) --changed;
  changed_from_ = std::min(changed_from_, changed);
  rows_.Invalidate(prompt_.size() + changed);
  cursor_ = cursor;
  // Zero-width code points that began the inserted text, or that followed
  // what was deleted, now join the character before; the cursor goes past.
  if (!IsBoundary(cursor_)) cursor_ = NextBoundary(cursor_);
}

EditModel::Outcome EditModel::MoveTo(size_t cursor) {
  if (cursor == cursor_) return Outcome::kNone;
  cursor_ = cursor;
  return Outcome::kRedraw;
}

EditModel::Outcome EditModel::Delete(size_t from, size_t to) {
  if (from == to) return Outcome::kNone;
  ReplaceAsStep(from, to - from, {}, from);
  return Outcome::kRedraw;
}

// A character, for the cursor, deletion and the word keys, is a grapheme
// cluster: what a reader takes for one (a letter with its accents, a flag,
// an emoji sequence).
bool EditModel::IsBoundary(size_t at) const {
  return IsGraphemeBoundary(text_, at);
}

size_t EditModel::NextBoundary(size_t at) const {
  return NextGraphemeBoundary(text_, at);
}

size_t EditModel::PreviousBoundary(size_t at) const {
  return PreviousGraphemeBoundary(text_, at);
}

char32_t EditModel::CharBefore(size_t at) const {
  return CharAt(text_, PreviousBoundary(at));
}

size_t EditModel::WordStartBefore(size_t at) const {
  while (at > 0 && !IsInWord(ClassOf(CharBefore(at)))) {
    at = PreviousBoundary(at);
  }
  if (at == 0) return at;
  const CharClass word = ClassOf(CharBefore(at));
  while (at > 0 && ClassOf(CharBefore(at)) == word) at = PreviousBoundary(at);
  return at;
}

size_t EditModel::WordEndAfter(size_t at) const {
  while (at < text_.size() && !IsInWord(ClassOf(CharAt(text_, at)))) {
    at = NextBoundary(at);
  }
  if (at == text_.size()) return at;
  const CharClass word = ClassOf(CharAt(text_, at));
  while (at < text_.size() && ClassOf(CharAt(text_, at)) == word) {
    at = NextBoundary(at);
  }
  return at;
}

}  // namespace commitform
