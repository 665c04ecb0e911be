// The line editor over arbitrary key presses.
//
// The input is what a terminal sends: bytes, with bracketed-paste markers
// among them, cut into reads at points the fuzzer chooses. As the terminal
// layer does, the keys of each read are decoded, and a lone ESC that waits
// is, when the fuzzer says the wait runs out, taken as the Escape key. The
// keys go to answers one after another, some of them paragraphs (the first
// byte says which), with a small history; Enter and the end-of-input key
// start the next answer, and the rest of a paste into a one-line answer is
// pasted into the next. Properties:
//  - the keys are the same however the bytes are cut into reads (runs of
//    characters put together; a CR LF cut apart is joined as the terminal
//    layer does), as long as no wait for a lone ESC runs out;
//  - an inserted key is valid UTF-8 without controls;
//  - the text is always valid UTF-8 without controls other than tab and, in
//    a paragraph answer, line feed; the cursor is inside it at a character
//    boundary, a character being an extended grapheme cluster;
//  - Left, Right, Backspace and Delete step over or remove exactly one such
//    character;
//  - a key that changes nothing says so, the end of input comes only on an
//    empty answer, and the change reported is a boundary with the text
//    before it as it was;
//  - what Tab lists are the candidates the whole answer begins, and a Tab
//    or Shift-Tab that chooses one makes it the answer;
//  - undo, pressed until it changes nothing, gives back the answer as it
//    started;
//  - the renderer, at widths 0, 1, 2 and 80, writes valid UTF-8 for every
//    state and does not crash;
//  - after every drawing, a terminal of each size shows prompt and answer
//    as they are laid out, within its window for a tall answer, with the
//    cursor where the answer has it.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "line_editor/edit_model.h"
#include "line_editor/grapheme.h"
#include "line_editor/key_decoder.h"
#include "line_editor/line_renderer.h"

#define COMMITFORM_TERMINAL_FAILURE(message) \
  (std::cerr << "terminal: " << message << "\n", std::abort())
#include "support/virtual_terminal.h"

namespace {

using commitform::DecodedKey;
using commitform::EditKey;
using commitform::EditModel;
using commitform::EditOptions;
using commitform::History;
using commitform::KeyDecoder;
using commitform::LineRenderer;
using commitform::Position;
using commitform::VirtualTerminal;
using commitform_fuzz::DecodeUtf8;
using commitform_fuzz::IsValidUtf8;

// Windows from degenerate to common, some shorter than the answers, so that
// tall answers are drawn through a window of rows.
constexpr commitform::ScreenSize kSizes[] = {
    {0, 0}, {1, 1}, {2, 3}, {20, 4}, {80, 24}};
// The widest prompt of the program: it wraps even at 80 columns.
constexpr std::string_view kPrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Whether byte `at` of valid UTF-8 `text` begins a character.
bool IsBoundary(std::string_view text, size_t at) {
  return at <= text.size() && commitform::IsGraphemeBoundary(text, at);
}

// Whether bytes [from, to) of `text` are exactly one character.
bool IsOneCharacter(std::string_view text, size_t from, size_t to) {
  if (from >= to || to > text.size()) return false;
  if (!IsBoundary(text, from) || !IsBoundary(text, to)) return false;
  for (size_t at = from + 1; at < to; ++at) {
    if (IsBoundary(text, at)) return false;
  }
  return true;
}

void CheckText(const EditModel& editor, bool paragraph) {
  const std::string& text = editor.text();
  FUZZ_CHECK(IsValidUtf8(text));
  for (std::string_view rest = text; !rest.empty();) {
    commitform_fuzz::Utf8Char c = DecodeUtf8(rest);
    FUZZ_CHECK(!IsControl(c.code_point) || c.code_point == '\t' ||
               (paragraph && c.code_point == '\n'));
    rest.remove_prefix(c.width);
  }
  FUZZ_CHECK(editor.cursor() <= text.size());
  FUZZ_CHECK(IsBoundary(text, editor.cursor()));
}

// The step a key that moves or deletes by one character took, when it
// changed something.
void CheckOneCharacter(EditKey key, const std::string& text_before,
                       size_t cursor_before, const EditModel& editor) {
  const std::string& text = editor.text();
  const size_t cursor = editor.cursor();
  switch (key) {
    case EditKey::kLeft:
    case EditKey::kRight:
      FUZZ_CHECK(text == text_before);
      FUZZ_CHECK(key == EditKey::kLeft
                     ? IsOneCharacter(text, cursor, cursor_before)
                     : IsOneCharacter(text, cursor_before, cursor));
      return;
    case EditKey::kBackspace:
    case EditKey::kDelete:
    case EditKey::kEndOfInput: {
      // What was removed lay just before the cursor, or under it.
      FUZZ_CHECK(text.size() < text_before.size());
      const size_t removed = text_before.size() - text.size();
      const size_t from =
          key == EditKey::kBackspace ? cursor_before - removed : cursor_before;
      FUZZ_CHECK(IsOneCharacter(text_before, from, from + removed));
      FUZZ_CHECK(text == std::string(text_before).erase(from, removed));
      // The cursor is where the character was, or past marks that now
      // join the character before it.
      FUZZ_CHECK(cursor >= from);
      for (size_t at = from + 1; at <= cursor; ++at) {
        FUZZ_CHECK(at == cursor || !IsBoundary(text, at));
      }
      return;
    }
    default:
      return;
  }
}

// The change reported: a boundary, with the text before it untouched.
// Returns it.
size_t CheckChange(EditModel& editor, const std::string& text_before) {
  const size_t changed = editor.TakeChange();
  const std::string& text = editor.text();
  if (changed == std::string::npos) {
    FUZZ_CHECK(text == text_before);
    return changed;
  }
  FUZZ_CHECK(changed <= text.size() && changed <= text_before.size());
  FUZZ_CHECK(IsBoundary(text, changed));
  FUZZ_CHECK(text.compare(0, changed, text_before, 0, changed) == 0);
  return changed;
}

// The columns and rows a terminal of `size` has: at least one of each.
int Columns(commitform::ScreenSize size) { return std::max(size.columns, 1); }
int Rows(commitform::ScreenSize size) { return std::max(size.rows, 1); }

// Writes `text` to `terminal` as it is laid out: a line break starts a new
// row (a row of its own after a full one), a tab is blanks up to the next
// multiple of 8 columns of the row.
void WriteOut(VirtualTerminal& terminal, std::string_view text, int columns) {
  while (!text.empty()) {
    if (text[0] == '\n') {
      terminal.Write(terminal.pending_wrap() ? " \r\n" : "\r\n");
      text.remove_prefix(1);
    } else if (text[0] == '\t') {
      const int column = terminal.pending_wrap() ? 0 : terminal.cursor().column;
      terminal.Write(
          std::string(std::min(8 - column % 8, columns - column), ' '));
      text.remove_prefix(1);
    } else {
      const size_t length = DecodeUtf8(text).width;
      terminal.Write(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
}

// Whether a zero-width code point begins a character of `text`: a mark at
// the start of a line, or a sign prepended to what follows it. The terminal
// puts it on the cell before, a cell of the prompt or of another character,
// so where it shows is the terminal's affair.
bool HasLoneMark(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const commitform_fuzz::Utf8Char c = DecodeUtf8(text.substr(at));
    if (text[at] != '\n' && text[at] != '\t' &&
        commitform::CharWidth(c.code_point) == 0 &&
        commitform::IsGraphemeBoundary(text, at)) {
      return true;
    }
    at += c.width;
  }
  return false;
}

// The window of `shown` holds the rows of prompt and answer written out on
// a terminal tall enough for all of them, from the row that puts the cursor
// where the written out answer has it.
void CheckShown(const VirtualTerminal& shown, std::string_view text,
                size_t cursor, commitform::ScreenSize size) {
  const int columns = Columns(size);
  VirtualTerminal whole(columns);
  whole.Write(kPrompt);
  WriteOut(whole, text.substr(0, cursor), columns);
  // Where the character at the cursor goes, or would go.
  Position want = whole.cursor();
  if (whole.pending_wrap()) want = {want.row + 1, 0};
  std::string_view rest = text.substr(cursor);
  if (!rest.empty() && rest[0] != '\n' && rest[0] != '\t') {
    const size_t length = DecodeUtf8(rest).width;
    whole.Write(rest.substr(0, length));
    want = whole.last_placed();
    rest.remove_prefix(length);
  }
  WriteOut(whole, rest, columns);
  const std::vector<std::string> rows = whole.Screen();
  const Position at = shown.cursor();
  FUZZ_CHECK(at.column == want.column);
  const int top = want.row - at.row;  // the window's first row, written out
  FUZZ_CHECK(top >= 0);
  std::vector<std::string> window;
  for (int r = top; r < top + Rows(size) && r < static_cast<int>(rows.size());
       ++r) {
    window.push_back(rows[r]);
  }
  while (!window.empty() && window.back().empty()) window.pop_back();
  FUZZ_CHECK(shown.Screen() == window);
}

// One answer after another, as the questions ask them.
class Questions {
 public:
  explicit Questions(uint8_t paragraphs) : paragraphs_(paragraphs) {
    // Recalled entries as another reader may have kept them.
    history_.Add("feat");
    history_.Add("修复\t登录\x1b[D\xFF\r\n第二行\n");
    Start();
  }

  void Press(DecodedKey key) {
    for (;;) {
      PressOne(key);
      // What a paste held past a one-line answer's line is pasted into the
      // next.
      if (carry_.empty()) return;
      key = {EditKey::kPaste, std::exchange(carry_, {})};
    }
  }

 private:
  void PressOne(const DecodedKey& key) {
    if (key.key == EditKey::kInsert) {
      FUZZ_CHECK(!key.text.empty() && IsValidUtf8(key.text));
      for (std::string_view rest = key.text; !rest.empty();) {
        commitform_fuzz::Utf8Char c = DecodeUtf8(rest);
        FUZZ_CHECK(!IsControl(c.code_point));
        rest.remove_prefix(c.width);
      }
    }
    const std::string text_before = editor_->text();
    const size_t cursor_before = editor_->cursor();
    // The first key at a suggestion acts on all of it.
    const bool suggested_before = editor_->suggested();
    EditModel::Outcome outcome = editor_->Apply(key);
    for (LineRenderer& renderer : renderers_) {
      renderer.MarkText(editor_->suggested());
    }
    CheckText(*editor_, paragraph_);
    // What the renderers have not drawn yet: this key's change, and the
    // starting text until the first drawing.
    undrawn_from_ = std::min(undrawn_from_, CheckChange(*editor_, text_before));
    const std::string& text = editor_->text();
    const size_t cursor = editor_->cursor();
    switch (outcome) {
      case EditModel::Outcome::kNone:
        FUZZ_CHECK(text == text_before && cursor == cursor_before);
        return;
      case EditModel::Outcome::kRedraw:
        if (!suggested_before) {
          CheckOneCharacter(key.key, text_before, cursor_before, *editor_);
        }
        // A mark drawn on a cell of the prompt stays there once it is gone
        // from the answer, until the screen is drawn anew.
        lone_mark_drawn_ = lone_mark_drawn_ || HasLoneMark(text);
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(i, renderers_[i].Update(text, cursor, undrawn_from_, kSizes[i]));
          if (!lone_mark_drawn_) {
            CheckShown(terminals_[i], text, cursor, kSizes[i]);
          }
        }
        undrawn_from_ = std::string::npos;
        return;
      case EditModel::Outcome::kClearScreen:
        lone_mark_drawn_ = HasLoneMark(text);
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(i, renderers_[i].ClearScreen(text, cursor, kSizes[i]));
          if (!lone_mark_drawn_) {
            CheckShown(terminals_[i], text, cursor, kSizes[i]);
          }
        }
        undrawn_from_ = std::string::npos;
        return;
      case EditModel::Outcome::kListCandidates:
        FUZZ_CHECK(editor_->listed().size() >= 2);
        FUZZ_CHECK(cursor == text.size());
        if (std::optional<size_t> chosen = editor_->chosen()) {
          FUZZ_CHECK(*chosen < editor_->listed().size());
          FUZZ_CHECK(text == editor_->listed()[*chosen]);
          return;
        }
        for (const std::string& candidate : editor_->listed()) {
          FUZZ_CHECK(candidate.compare(0, text.size(), text) == 0);
        }
        return;
      case EditModel::Outcome::kEndOfInput:
        FUZZ_CHECK(text.empty());
        CheckUndo();
        Start();
        return;
      case EditModel::Outcome::kAccept: {
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(i, renderers_[i].Finish(text, kSizes[i]));
        }
        std::string rest = editor_->TakeRest();
        FUZZ_CHECK(rest.empty() || (key.key == EditKey::kPaste && !paragraph_));
        CheckUndo();
        history_.Add(text);
        Start();
        carry_ = std::move(rest);
        return;
      }
    }
  }

  // Undo all the way, on a copy, gives the answer as it started.
  void CheckUndo() const {
    EditModel copy = *editor_;
    for (size_t steps = 0;
         copy.Apply({EditKey::kUndo, {}}) != EditModel::Outcome::kNone;
         ++steps) {
      CheckText(copy, paragraph_);
    }
    FUZZ_CHECK(copy.text() == initial_);
  }

  void Start() {
    paragraph_ = (paragraphs_ >> (answers_++ % 8) & 1) != 0;
    EditOptions options;
    options.paragraph = paragraph_;
    // Every third answer starts from a text, as an amended one does.
    if (answers_ % 3 == 0) options.initial = "修复\t登录\r\nfix\x1b[D\xFF";
    // Every other one completes, from candidates as a repository may hold
    // them.
    if (answers_ % 2 == 0) {
      options.candidates = [] {
        return std::vector<std::string>{
            "feat",     "fix",      "登录", "登出",          "café", "cafè",
            "e\u0301x", "e\u0300y", "fix",  "bad\x1b[D\r\n", ""};
      };
    }
    editor_.reset();  // the history may change only while no editor uses it
    editor_.emplace(&history_, options);
    // Up and Down by the rows of a narrow window, or by lines.
    if (answers_ % 4 < 2) {
      editor_->SetScreen(std::string(kPrompt), [] { return 20; });
    }
    CheckText(*editor_, paragraph_);
    FUZZ_CHECK(editor_->cursor() == editor_->text().size());
    initial_ = editor_->text();
    undrawn_from_ = editor_->TakeChange();
    renderers_.clear();
    terminals_.clear();
    lone_mark_drawn_ = false;
    for (const commitform::ScreenSize size : kSizes) {
      renderers_.emplace_back(kPrompt);
      renderers_.back().MarkText(editor_->suggested());
      terminals_.emplace_back(Columns(size), Rows(size));
      terminals_.back().Write(kPrompt);
    }
  }

  // Renderer i's drawing, onto its terminal.
  void Draw(size_t i, const std::string& bytes) {
    FUZZ_CHECK(IsValidUtf8(bytes));
    terminals_[i].Write(bytes);
  }

  const uint8_t paragraphs_;  // bit n: whether answer n (of 8) is one
  int answers_ = 0;
  bool paragraph_ = false;
  size_t undrawn_from_ = std::string::npos;  // the starting text, not drawn
  bool lone_mark_drawn_ = false;  // since the terminals were last drawn anew
  History history_;
  std::string carry_;    // the rest of a paste, for the next answer
  std::string initial_;  // the answer as it started
  std::optional<EditModel> editor_;
  std::vector<LineRenderer> renderers_;
  std::vector<VirtualTerminal> terminals_;  // one per renderer
};

using Keys = std::vector<std::pair<EditKey, std::string>>;

// Collects keys for comparison: runs of characters as one, Enter whatever
// its bytes.
void Collect(KeyDecoder& decoder, Keys& keys) {
  while (std::optional<DecodedKey> key = decoder.Next()) {
    if (key->key == EditKey::kEnter) key->text.clear();
    if (key->key == EditKey::kInsert && !keys.empty() &&
        keys.back().first == EditKey::kInsert) {
      keys.back().second += key->text;
    } else {
      keys.emplace_back(key->key, std::move(key->text));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  Questions questions(provider.ConsumeIntegral<uint8_t>());

  // The reads, and whether the wait for a lone ESC runs out after each.
  std::vector<std::pair<std::string, bool>> reads;
  std::string stream;
  while (provider.remaining_bytes() > 0) {
    std::string read;
    switch (provider.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
        read = kPasteStart;
        break;
      case 1:
        read = kPasteEnd;
        break;
      default:
        read = provider.ConsumeBytesAsString(
            provider.ConsumeIntegralInRange<size_t>(1, 32));
        break;
    }
    reads.emplace_back(read, provider.ConsumeBool());
    stream += read;
  }

  // The keys of the whole stream at once.
  KeyDecoder whole;
  whole.Feed(stream);
  Keys want;
  Collect(whole, want);

  // The same in reads, never running out of patience; the LF of a CR LF
  // that a read ended with is dropped, as the terminal layer does.
  KeyDecoder in_reads;
  Keys got;
  bool cr_ended_read = false;
  for (const auto& [read, timeout] : reads) {
    std::string_view bytes = read;
    if (cr_ended_read && !bytes.empty() && bytes.front() == '\n') {
      bytes.remove_prefix(1);
    }
    cr_ended_read = false;
    if (bytes.empty()) continue;
    in_reads.Feed(bytes);
    Collect(in_reads, got);
    cr_ended_read = bytes.back() == '\r' && in_reads.empty() && !got.empty() &&
                    got.back().first == EditKey::kEnter;
  }
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(in_reads.buffered() == whole.buffered());

  // The answers, with the waits running out where the fuzzer says.
  KeyDecoder decoder;
  for (const auto& [read, timeout] : reads) {
    decoder.Feed(read);
    while (std::optional<DecodedKey> key = decoder.Next())
      questions.Press(*key);
    if (timeout && decoder.QuietLimitMs()) {
      decoder.TimedOut();
      while (std::optional<DecodedKey> key = decoder.Next()) {
        questions.Press(*key);
      }
    }
  }
  return 0;
}
