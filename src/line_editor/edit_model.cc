#include "line_editor/edit_model.h"

#include <string>
#include <string_view>

#include "line_editor/char_width.h"

namespace commitform {
namespace {

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The white space that answers are trimmed of (less the controls, which the
// text never holds).
bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool IsAsciiPunctuation(char32_t cp) {
  return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) ||
         (cp >= 0x5B && cp <= 0x60) || (cp >= 0x7B && cp <= 0x7E);
}

// Words are what motion by word steps over: a run of Chinese characters is
// one word, as are letters and digits; spaces and ASCII punctuation separate.
bool IsWordChar(char32_t cp) { return !IsSpace(cp) && !IsAsciiPunctuation(cp); }

// The text is valid UTF-8, so code points are found by their lead bytes.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point that starts at byte `at`.
char32_t CharAt(const std::string& text, size_t at) {
  return DecodeUtf8(std::string_view(text).substr(at)).code_point;
}

// A character, for the cursor and for deletion, is a code point with the
// zero-width ones (combining marks, joiners, variation selectors) after it:
// what the screen shows as one. So a boundary is the start or end of the text
// or a code point that takes columns.
bool IsBoundary(const std::string& text, size_t at) {
  return at == 0 || at == text.size() || CharWidth(CharAt(text, at)) != 0;
}

size_t NextBoundary(const std::string& text, size_t at) {
  do ++at;
  while (at < text.size() &&
         (IsContinuation(text[at]) || !IsBoundary(text, at)));
  return at;
}

size_t PreviousBoundary(const std::string& text, size_t at) {
  do --at;
  while (at > 0 && (IsContinuation(text[at]) || !IsBoundary(text, at)));
  return at;
}

// The first code point of the character before `at`, which words are judged
// by.
char32_t CharBefore(const std::string& text, size_t at) {
  return CharAt(text, PreviousBoundary(text, at));
}

// Whether `text` is one character that may go into an answer.
bool IsInsertable(std::string_view text) {
  if (text.empty()) return false;
  Utf8Char c = DecodeUtf8(text);
  return c.kind == Utf8Char::Kind::kValid && c.length == text.size() &&
         !IsControl(c.code_point);
}

// A history entry as the editor may hold it: an answer read some other way
// may still end with its line feed or hold other controls.
std::string Editable(std::string_view entry) {
  std::string text;
  while (!entry.empty()) {
    Utf8Char c = DecodeUtf8(entry);
    size_t length = c.kind == Utf8Char::Kind::kValid ? c.length : 1;
    if (c.kind == Utf8Char::Kind::kValid && !IsControl(c.code_point)) {
      text.append(entry.substr(0, length));
    }
    entry.remove_prefix(length);
  }
  return text;
}

}  // namespace

EditModel::EditModel(const std::vector<std::string>* history)
    : history_(history), history_index_(history->size()) {}

EditModel::Outcome EditModel::Apply(const DecodedKey& key) {
  // Each case either returns kNone because nothing changed, or changes the
  // text or cursor and breaks out to ask for a redraw.
  switch (key.key) {
    case EditKey::kInsert:
      if (!IsInsertable(key.text)) return Outcome::kNone;
      text_.insert(cursor_, key.text);
      cursor_ += key.text.size();
      // Zero-width code points that began the text now follow a character
      // and join it; the cursor goes past them.
      if (!IsBoundary(text_, cursor_)) cursor_ = NextBoundary(text_, cursor_);
      break;
    case EditKey::kEnter:
      return Outcome::kAccept;
    case EditKey::kLeft:
      if (cursor_ == 0) return Outcome::kNone;
      cursor_ = PreviousBoundary(text_, cursor_);
      break;
    case EditKey::kRight:
      if (cursor_ == text_.size()) return Outcome::kNone;
      cursor_ = NextBoundary(text_, cursor_);
      break;
    case EditKey::kWordLeft: {
      size_t start = cursor_;
      while (cursor_ > 0 && !IsWordChar(CharBefore(text_, cursor_))) {
        cursor_ = PreviousBoundary(text_, cursor_);
      }
      while (cursor_ > 0 && IsWordChar(CharBefore(text_, cursor_))) {
        cursor_ = PreviousBoundary(text_, cursor_);
      }
      if (cursor_ == start) return Outcome::kNone;
      break;
    }
    case EditKey::kWordRight: {
      size_t start = cursor_;
      while (cursor_ < text_.size() && !IsWordChar(CharAt(text_, cursor_))) {
        cursor_ = NextBoundary(text_, cursor_);
      }
      while (cursor_ < text_.size() && IsWordChar(CharAt(text_, cursor_))) {
        cursor_ = NextBoundary(text_, cursor_);
      }
      if (cursor_ == start) return Outcome::kNone;
      break;
    }
    case EditKey::kHome:
      if (cursor_ == 0) return Outcome::kNone;
      cursor_ = 0;
      break;
    case EditKey::kEnd:
      if (cursor_ == text_.size()) return Outcome::kNone;
      cursor_ = text_.size();
      break;
    case EditKey::kBackspace: {
      if (cursor_ == 0) return Outcome::kNone;
      size_t start = PreviousBoundary(text_, cursor_);
      text_.erase(start, cursor_ - start);
      cursor_ = start;
      break;
    }
    case EditKey::kEndOfInput:
      if (text_.empty()) return Outcome::kEndOfInput;
      [[fallthrough]];
    case EditKey::kDelete:
      if (cursor_ == text_.size()) return Outcome::kNone;
      text_.erase(cursor_, NextBoundary(text_, cursor_) - cursor_);
      break;
    case EditKey::kDeleteWordBefore: {
      // By white space only, as the terminal's own line mode erases a word.
      size_t start = cursor_;
      while (start > 0 && IsSpace(CharBefore(text_, start))) {
        start = PreviousBoundary(text_, start);
      }
      while (start > 0 && !IsSpace(CharBefore(text_, start))) {
        start = PreviousBoundary(text_, start);
      }
      if (start == cursor_) return Outcome::kNone;
      text_.erase(start, cursor_ - start);
      cursor_ = start;
      break;
    }
    case EditKey::kDeleteToStart:
      if (cursor_ == 0) return Outcome::kNone;
      text_.erase(0, cursor_);
      cursor_ = 0;
      break;
    case EditKey::kDeleteToEnd:
      if (cursor_ == text_.size()) return Outcome::kNone;
      text_.erase(cursor_);
      break;
    case EditKey::kHistoryUp:
      if (history_index_ == 0) return Outcome::kNone;
      if (history_index_ == history_->size()) typed_ = text_;
      --history_index_;
      text_ = Editable((*history_)[history_index_]);
      cursor_ = text_.size();
      break;
    case EditKey::kHistoryDown:
      if (history_index_ == history_->size()) return Outcome::kNone;
      ++history_index_;
      text_ = history_index_ == history_->size()
                  ? typed_
                  : Editable((*history_)[history_index_]);
      cursor_ = text_.size();
      break;
    case EditKey::kRedraw:
      return Outcome::kClearScreen;
    case EditKey::kIgnored:
      return Outcome::kNone;
  }
  return Outcome::kRedraw;
}

}  // namespace commitform
