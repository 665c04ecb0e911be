#include "line_editor/key_decoder.h"

#include <charconv>

#include "line_editor/char_width.h"

namespace commitform {
namespace {

constexpr char kEscape = '\x1b';

DecodedKey Key(EditKey key, size_t length) { return {key, length, {}}; }

// What a key whose bytes end with `input` becomes: nothing yet if more may
// come, otherwise the part that is there, ignored.
std::optional<DecodedKey> Incomplete(std::string_view input,
                                     bool more_may_follow) {
  if (more_may_follow) return std::nullopt;
  return Key(EditKey::kIgnored, input.size());
}

std::optional<EditKey> ControlKey(unsigned char c) {
  switch (c) {
    case 0x01:
      return EditKey::kHome;
    case 0x02:
      return EditKey::kLeft;
    case 0x04:
      return EditKey::kEndOfInput;
    case 0x05:
      return EditKey::kEnd;
    case 0x06:
      return EditKey::kRight;
    case 0x08:
    case 0x7F:
      return EditKey::kBackspace;
    case 0x0A:
      return EditKey::kEnter;
    case 0x0B:
      return EditKey::kDeleteToEnd;
    case 0x0C:
      return EditKey::kRedraw;
    case 0x0E:
      return EditKey::kHistoryDown;
    case 0x10:
      return EditKey::kHistoryUp;
    case 0x15:
      return EditKey::kDeleteToStart;
    case 0x17:
      return EditKey::kDeleteWordBefore;
    default:
      return std::nullopt;
  }
}

// The leading number of a parameter string such as "1;5", or 0 when none.
int FirstParameter(std::string_view parameters) {
  int value = 0;
  std::from_chars(parameters.data(), parameters.data() + parameters.size(),
                  value);
  return value;
}

// The final byte of an arrow, Home or End key in CSI or SS3 form. A modifier
// (Ctrl, Alt, Shift) turns Left and Right into word motions, as terminals
// send Ctrl-Left and Ctrl-Right.
EditKey CursorKey(char final, bool modified) {
  switch (final) {
    case 'A':
      return EditKey::kHistoryUp;
    case 'B':
      return EditKey::kHistoryDown;
    case 'C':
      return modified ? EditKey::kWordRight : EditKey::kRight;
    case 'D':
      return modified ? EditKey::kWordLeft : EditKey::kLeft;
    case 'H':
      return EditKey::kHome;
    case 'F':
      return EditKey::kEnd;
    default:
      return EditKey::kIgnored;
  }
}

// A key ending with "~": its number says which.
EditKey TildeKey(std::string_view parameters) {
  switch (FirstParameter(parameters)) {
    case 1:
    case 7:
      return EditKey::kHome;
    case 4:
    case 8:
      return EditKey::kEnd;
    case 3:
      return EditKey::kDelete;
    default:
      return EditKey::kIgnored;
  }
}

// ESC [ parameters intermediates final. `input` starts with ESC [.
std::optional<DecodedKey> DecodeCsi(std::string_view input,
                                    bool more_may_follow) {
  // The linux console's function keys: ESC [ [ A to ESC [ [ E.
  if (input.size() > 2 && input[2] == '[') {
    if (input.size() == 3) return Incomplete(input, more_may_follow);
    unsigned char c = static_cast<unsigned char>(input[3]);
    return Key(EditKey::kIgnored, c >= 0x20 && c <= 0x7E ? 4 : 3);
  }
  for (size_t i = 2; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c >= 0x20 && c <= 0x3F) continue;  // parameters and intermediates
    // A byte that cannot be part of the sequence cuts it short; it is a key
    // of its own.
    if (c < 0x20 || c > 0x7E) return Key(EditKey::kIgnored, i);
    std::string_view parameters = input.substr(2, i - 2);
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) {
      return Key(EditKey::kIgnored, i + 1);
    }
    if (c == '~') return Key(TildeKey(parameters), i + 1);
    // "1;5C": a second parameter is the modifier.
    bool modified = parameters.find(';') != std::string_view::npos;
    return Key(CursorKey(static_cast<char>(c), modified), i + 1);
  }
  return Incomplete(input, more_may_follow);
}

// ESC O final, possibly with a modifier digit before the final. `input`
// starts with ESC O. rxvt sends its Ctrl-arrows as ESC O a to ESC O d.
std::optional<DecodedKey> DecodeSs3(std::string_view input,
                                    bool more_may_follow) {
  for (size_t i = 2; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c >= '0' && c <= '9') continue;
    if (c < 0x40 || c > 0x7E) return Key(EditKey::kIgnored, i);
    if (c >= 'a' && c <= 'd') {
      return Key(CursorKey(static_cast<char>(c - 'a' + 'A'), true), i + 1);
    }
    bool modified = FirstParameter(input.substr(2, i - 2)) > 1;
    return Key(CursorKey(static_cast<char>(c), modified), i + 1);
  }
  return Incomplete(input, more_may_follow);
}

// ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM) or ESC _ (APC), then any
// bytes up to BEL or ST (ESC \): terminals send such strings as replies, and
// they may hold text and line ends that must not reach the answer. `input`
// starts with one of those introducers.
std::optional<DecodedKey> DecodeString(std::string_view input,
                                       bool more_may_follow) {
  for (size_t i = 2; i < input.size(); ++i) {
    if (input[i] == '\x07') return Key(EditKey::kIgnored, i + 1);
    if (input[i] != kEscape) continue;
    if (i + 1 == input.size()) break;
    if (input[i + 1] == '\\') return Key(EditKey::kIgnored, i + 2);
    // Any other escape cuts the string short and starts a key of its own,
    // so that keys pressed after a string that never ends still count.
    return Key(EditKey::kIgnored, i);
  }
  return Incomplete(input, more_may_follow);
}

// `input` starts with ESC.
std::optional<DecodedKey> DecodeEscape(std::string_view input,
                                       bool more_may_follow) {
  if (input.size() == 1) return Incomplete(input, more_may_follow);
  unsigned char next = static_cast<unsigned char>(input[1]);
  switch (next) {
    case '[':
      return DecodeCsi(input, more_may_follow);
    case 'O':
      return DecodeSs3(input, more_may_follow);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return DecodeString(input, more_may_follow);
    case 'b':
      return Key(EditKey::kWordLeft, 2);
    case 'f':
      return Key(EditKey::kWordRight, 2);
    case 0x7F:  // Alt-Backspace
      return Key(EditKey::kDeleteWordBefore, 2);
    case '\r':  // Alt-Enter, which must not end the answer
    case '\n':
      return Key(EditKey::kIgnored, 2);
    default:
      break;
  }
  // Alt with any other key is ignored whole.
  if (next >= 0x20 && next < 0x7F) return Key(EditKey::kIgnored, 2);
  if (next >= 0x80) {
    Utf8Char c = DecodeUtf8(input.substr(1));
    if (c.kind == Utf8Char::Kind::kTruncated) {
      return Incomplete(input, more_may_follow);
    }
    if (c.kind == Utf8Char::Kind::kValid) {
      return Key(EditKey::kIgnored, 1 + c.length);
    }
  }
  // Before a control byte or an invalid one the escape is a key of its own,
  // so that the byte after it still counts.
  return Key(EditKey::kIgnored, 1);
}

}  // namespace

std::optional<DecodedKey> DecodeKey(std::string_view input,
                                    bool more_may_follow) {
  const unsigned char first = static_cast<unsigned char>(input[0]);
  if (first == kEscape) return DecodeEscape(input, more_may_follow);
  if (first == '\r') {
    // Enter acts at once, without waiting to see whether a line feed follows.
    bool crlf = input.size() > 1 && input[1] == '\n';
    return Key(EditKey::kEnter, crlf ? 2 : 1);
  }
  if (first < 0x20 || first == 0x7F) {
    return Key(ControlKey(first).value_or(EditKey::kIgnored), 1);
  }
  Utf8Char c = DecodeUtf8(input);
  switch (c.kind) {
    case Utf8Char::Kind::kTruncated:
      return Incomplete(input, more_may_follow);
    case Utf8Char::Kind::kInvalid:
      return Key(EditKey::kIgnored, 1);
    case Utf8Char::Kind::kValid:
      break;
  }
  // The C1 controls are controls too, in their UTF-8 form.
  if (c.code_point >= 0x80 && c.code_point <= 0x9F) {
    return Key(EditKey::kIgnored, c.length);
  }
  return DecodedKey{EditKey::kInsert, c.length, input.substr(0, c.length)};
}

}  // namespace commitform
