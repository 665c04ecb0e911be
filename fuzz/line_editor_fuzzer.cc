// The line editor over arbitrary key presses.
//
// The input is what a terminal sends, cut into reads at points the fuzzer
// chooses. As the terminal layer does, the keys of each read are decoded with
// more bytes possibly to follow, and an unfinished key is either completed by
// the next read or, when the wait for it runs out, decoded with nothing to
// follow. The keys go to an editor with a small history; Enter and the
// end-of-input key start the next answer. Properties:
//  - every byte belongs to exactly one key, and a key never runs past the
//    bytes given; the bytes are used up at the end;
//  - an inserted key is one valid UTF-8 character, not a control;
//  - the text is always valid UTF-8 without C0, DEL or C1 controls, and the
//    cursor is inside it at a character boundary, a character being a code
//    point with the zero-width code points after it;
//  - Left, Right, Backspace and Delete step over or remove exactly one such
//    character;
//  - a key that changes nothing says so, and the end of input comes only on
//    an empty answer;
//  - the renderer, at widths 0, 1, 2 and 80, writes valid UTF-8 for every
//    state and does not crash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "line_editor/char_width.h"
#include "line_editor/edit_model.h"
#include "line_editor/key_decoder.h"
#include "line_editor/line_renderer.h"

namespace {

using commitform::DecodedKey;
using commitform::DecodeKey;
using commitform::EditKey;
using commitform::EditModel;
using commitform::LineRenderer;
using commitform_fuzz::DecodeUtf8;
using commitform_fuzz::IsValidUtf8;

constexpr int kWidths[] = {0, 1, 2, 80};
// The widest prompt of the program: it wraps even at 80 columns.
constexpr std::string_view kPrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Whether byte `at` of valid UTF-8 `text` begins a character: the ends, and
// every code point that takes columns.
bool IsBoundary(std::string_view text, size_t at) {
  if (at == 0 || at == text.size()) return true;
  if (at > text.size() ||
      (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
    return false;  // past the end, or inside a code point
  }
  return commitform::CharWidth(DecodeUtf8(text.substr(at)).code_point) != 0;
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

void CheckText(const EditModel& editor) {
  const std::string& text = editor.text();
  FUZZ_CHECK(IsValidUtf8(text));
  for (std::string_view rest = text; !rest.empty();) {
    commitform_fuzz::Utf8Char c = DecodeUtf8(rest);
    FUZZ_CHECK(!IsControl(c.code_point));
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
      const size_t from = key == EditKey::kBackspace ? cursor : cursor_before;
      FUZZ_CHECK(cursor == (key == EditKey::kBackspace ? cursor_before - removed
                                                       : cursor_before));
      FUZZ_CHECK(IsOneCharacter(text_before, from, from + removed));
      FUZZ_CHECK(text == std::string(text_before).erase(from, removed));
      return;
    }
    default:
      return;
  }
}

// One answer after another, as the questions ask them.
class Questions {
 public:
  Questions() { Start(); }

  void Press(const DecodedKey& key) {
    if (key.key == EditKey::kInsert) {
      FUZZ_CHECK(key.text.size() == key.length);
      commitform_fuzz::Utf8Char c = DecodeUtf8(key.text);
      FUZZ_CHECK(c.valid && c.width == key.text.size());
      FUZZ_CHECK(!IsControl(c.code_point));
    }
    const std::string text_before = editor_->text();
    const size_t cursor_before = editor_->cursor();
    EditModel::Outcome outcome = editor_->Apply(key);
    CheckText(*editor_);
    const std::string& text = editor_->text();
    const size_t cursor = editor_->cursor();
    switch (outcome) {
      case EditModel::Outcome::kNone:
        FUZZ_CHECK(text == text_before && cursor == cursor_before);
        return;
      case EditModel::Outcome::kRedraw:
        CheckOneCharacter(key.key, text_before, cursor_before, *editor_);
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(renderers_[i].Update(text, cursor, kWidths[i]));
        }
        return;
      case EditModel::Outcome::kClearScreen:
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(renderers_[i].ClearScreen(text, cursor, kWidths[i]));
        }
        return;
      case EditModel::Outcome::kEndOfInput:
        FUZZ_CHECK(text.empty());
        Start();
        return;
      case EditModel::Outcome::kAccept:
        for (size_t i = 0; i < renderers_.size(); ++i) {
          Draw(renderers_[i].Finish(text, kWidths[i]));
        }
        history_.push_back(text);
        Start();
        return;
    }
  }

 private:
  void Start() {
    editor_.reset();  // the history may change only while no editor uses it
    // Recalled entries as another reader may have kept them.
    if (history_.empty()) history_ = {"feat", "修复\t登录\x1b[D\xFF\n"};
    editor_.emplace(&history_);
    renderers_.clear();
    for (size_t i = 0; i < std::size(kWidths); ++i) {
      renderers_.emplace_back(kPrompt);
    }
  }

  static void Draw(const std::string& bytes) { FUZZ_CHECK(IsValidUtf8(bytes)); }

  std::vector<std::string> history_;
  std::optional<EditModel> editor_;
  std::vector<LineRenderer> renderers_;
};

// Decodes and presses the keys at the start of `pending`, as far as they are
// whole; removes their bytes.
void Feed(std::string& pending, bool more_may_follow, Questions& questions) {
  std::string_view input = pending;
  while (!input.empty()) {
    std::optional<DecodedKey> key = DecodeKey(input, more_may_follow);
    if (!key) {
      FUZZ_CHECK(more_may_follow);
      break;
    }
    FUZZ_CHECK(key->length >= 1 && key->length <= input.size());
    questions.Press(*key);
    input.remove_prefix(key->length);
  }
  pending.erase(0, pending.size() - input.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  Questions questions;
  std::string pending;
  while (provider.remaining_bytes() > 0) {
    size_t read_size = provider.ConsumeIntegralInRange<size_t>(1, 32);
    bool wait_runs_out = provider.ConsumeBool();
    pending += provider.ConsumeBytesAsString(read_size);
    Feed(pending, true, questions);
    if (wait_runs_out) Feed(pending, false, questions);
  }
  Feed(pending, false, questions);
  FUZZ_CHECK(pending.empty());
  return 0;
}
