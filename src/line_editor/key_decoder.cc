#include "line_editor/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/utf8.h"

namespace commitform {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kCtrlX = '\x18';
constexpr char kCtrlE = '\x05';
constexpr std::string_view kPasteStart = "200";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Buffered bytes already decoded are dropped once they are this many and at
// least half the buffer, so that the buffer costs linear time overall.
constexpr size_t kCompactAfter = 4096;
// An empty buffer that grew past this (a large paste) gives its memory back.
constexpr size_t kKeepCapacity = 64 * 1024;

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
    case 0x09:
      return EditKey::kTab;
    case 0x0A:
      return EditKey::kEnter;
    case 0x0B:
      return EditKey::kDeleteToEnd;
    case 0x0C:
      return EditKey::kRedraw;
    case 0x0E:
      return EditKey::kDown;
    case 0x10:
      return EditKey::kUp;
    case 0x14:
      return EditKey::kTranspose;
    case 0x15:
      return EditKey::kDeleteToStart;
    case 0x17:
      return EditKey::kDeleteWordBefore;
    case 0x19:
      return EditKey::kYank;
    case 0x1F:
      return EditKey::kUndo;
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
EditKey CursorKey(char final_byte, bool modified) {
  switch (final_byte) {
    case 'A':
      return EditKey::kUp;
    case 'B':
      return EditKey::kDown;
    case 'C':
      return modified ? EditKey::kWordRight : EditKey::kRight;
    case 'D':
      return modified ? EditKey::kWordLeft : EditKey::kLeft;
    case 'H':
      return EditKey::kHome;
    case 'F':
      return EditKey::kEnd;
    case 'Z':
      return EditKey::kBackTab;
    default:
      return EditKey::kIgnored;
  }
}

// A key ending with "~": its number says which, and a second number its
// modifiers (1 plus a sum of Shift 1, Alt 2, Ctrl 4).
EditKey TildeKey(std::string_view parameters) {
  int modifiers = 0;
  if (size_t semicolon = parameters.find(';');
      semicolon != std::string_view::npos) {
    modifiers = FirstParameter(parameters.substr(semicolon + 1)) - 1;
  }
  const bool ctrl = modifiers > 0 && (modifiers & 4) != 0;
  switch (FirstParameter(parameters)) {
    case 1:
    case 7:
      return EditKey::kHome;
    case 4:
    case 8:
      return EditKey::kEnd;
    case 3:
      return ctrl ? EditKey::kDeleteWordAfter : EditKey::kDelete;
    default:
      return EditKey::kIgnored;
  }
}

}  // namespace

// A key and the bytes it takes, or nothing yet (`key` empty) while its end
// has not come.
struct KeyDecoder::Result {
  std::optional<DecodedKey> key;
  size_t length = 0;
};

KeyDecoder::Result KeyDecoder::Key(EditKey key, size_t length,
                                   std::string text) {
  return {DecodedKey{key, std::move(text)}, length};
}

void KeyDecoder::Feed(std::string_view bytes) {
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ >= kCompactAfter && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<DecodedKey> KeyDecoder::Next() {
  std::string_view input = buffered();
  if (input.empty()) return std::nullopt;
  Result result;
  if (timed_out_) {
    timed_out_ = false;
    if (scan_.kind == Unfinished::kPaste) {
      result = TimedOutPaste(input);
    } else if (QuietLimitMs()) {
      result = Key(EditKey::kIgnored, input.size());
    }
  }
  if (!result.key) result = Decode(input);
  if (!result.key) return std::nullopt;
  scan_ = {};
  start_ += result.length;
  if (empty() && buffer_.capacity() > kKeepCapacity) {
    std::string().swap(buffer_);
    start_ = 0;
  }
  return std::move(result.key);
}

std::optional<int> KeyDecoder::QuietLimitMs() const {
  std::string_view input = buffered();
  if (input.empty()) return std::nullopt;
  if (scan_.kind == Unfinished::kPaste) return kPasteQuietMs;
  if (input == "\x1b" || input == "\x1b\x1b") return kEscapeQuietMs;
  return std::nullopt;
}

std::optional<EditKey> KeyDecoder::SignalKey(unsigned char c) const {
  // In the order the terminal looks for them.
  if (c == signal_keys_.interrupt) return EditKey::kInterrupt;
  if (c == signal_keys_.quit) return EditKey::kQuit;
  if (c == signal_keys_.suspend) return EditKey::kSuspend;
  return std::nullopt;
}

void KeyDecoder::TimedOut() { timed_out_ = true; }

KeyDecoder::Result KeyDecoder::Decode(std::string_view input) {
  switch (scan_.kind) {
    case Unfinished::kNone:
      break;
    case Unfinished::kCsi:
      return DecodeCsi(input);
    case Unfinished::kSs3:
      return DecodeSs3(input);
    case Unfinished::kPaste:
      return DecodePaste(input);
  }
  const unsigned char first = static_cast<unsigned char>(input[0]);
  if (std::optional<EditKey> signal = SignalKey(first)) return Key(*signal, 1);
  if (first == kEscape) return DecodeEscape(input);
  if (first == '\r') {
    // Enter acts at once, without waiting to see whether a line feed follows.
    bool crlf = input.size() > 1 && input[1] == '\n';
    return Key(EditKey::kEnter, crlf ? 2 : 1, crlf ? "\r\n" : "\r");
  }
  if (first == '\n') return Key(EditKey::kEnter, 1, "\n");
  if (first == kCtrlX) {
    // The key after it is waited for, as the rest of any key is.
    if (input.size() == 1) return {};
    // A signal key after it is that signal.
    const unsigned char second = static_cast<unsigned char>(input[1]);
    return second == kCtrlE && !SignalKey(second)
               ? Key(EditKey::kEditExternally, 2)
               : Key(EditKey::kIgnored, 1);
  }
  if (first < 0x20 || first == 0x7F) {
    return Key(ControlKey(first).value_or(EditKey::kIgnored), 1);
  }
  // A run of printable characters, as far as it is buffered.
  size_t length = 0;
  while (length < input.size()) {
    if (length > 0 && SignalKey(static_cast<unsigned char>(input[length]))) {
      break;
    }
    Utf8Char c = DecodeUtf8(input.substr(length));
    if (c.kind != Utf8Char::Kind::kValid || IsControl(c.code_point)) {
      if (length > 0) break;
      // A character still arriving is waited for, however long it takes: its
      // first byte can only start a character. Bytes that cannot begin or
      // continue one go one by one, and so do C1 controls.
      if (c.kind == Utf8Char::Kind::kTruncated) return {};
      return Key(EditKey::kIgnored, c.length);
    }
    length += c.length;
  }
  return Key(EditKey::kInsert, length, std::string(input.substr(0, length)));
}

// `input` starts with ESC.
KeyDecoder::Result KeyDecoder::DecodeEscape(std::string_view input) {
  if (input.size() == 1) return {};  // a lone ESC: WaitsBriefly()
  const unsigned char next = static_cast<unsigned char>(input[1]);
  // A signal key counts after an Escape key too.
  if (SignalKey(next)) return Key(EditKey::kIgnored, 1);
  switch (next) {
    case '[':
      scan_ = {Unfinished::kCsi, 2, 2};
      return DecodeCsi(input);
    case 'O':
      scan_ = {Unfinished::kSs3, 2, 2};
      return DecodeSs3(input);
    case kEscape:
      return DecodeAltEscape(input);
    case 'b':
      return Key(EditKey::kWordLeft, 2);
    case 'f':
      return Key(EditKey::kWordRight, 2);
    case 'd':
      return Key(EditKey::kDeleteWordAfter, 2);
    case 0x7F:  // Alt-Backspace, as most terminals send it
    case 0x08:  // and as some others do
      return Key(EditKey::kDeleteWordBefore, 2);
    case '\r':  // Alt-Enter, which must not end the answer
    case '\n':
      return Key(EditKey::kLineBreak, 2);
    default:
      break;
  }
  // Alt with any other key is ignored whole.
  if (next >= 0x20 && next < 0x7F) return Key(EditKey::kIgnored, 2);
  if (next >= 0x80) {
    Utf8Char c = DecodeUtf8(input.substr(1));
    if (c.kind == Utf8Char::Kind::kTruncated) return {};
    if (c.kind == Utf8Char::Kind::kValid) {
      return Key(EditKey::kIgnored, 1 + c.length);
    }
  }
  // Before a control byte or an invalid one the escape is a key of its own,
  // so that the byte after it still counts.
  return Key(EditKey::kIgnored, 1);
}

// ESC ESC: Alt with a key that begins with ESC, as some terminals send
// Alt-Left and Alt-Right (ESC ESC [ D); or two Escape keys.
KeyDecoder::Result KeyDecoder::DecodeAltEscape(std::string_view input) {
  if (input.size() == 2) return {};  // WaitsBriefly()
  switch (input[2]) {
    case '[':
      scan_ = {Unfinished::kCsi, 3, 3, true};
      return DecodeCsi(input);
    case 'O':
      scan_ = {Unfinished::kSs3, 3, 3, true};
      return DecodeSs3(input);
    default:
      // The first ESC is a key of its own; the second starts the next.
      return Key(EditKey::kIgnored, 1);
  }
}

// ESC [ parameters intermediates final. `input` starts with the introducer.
KeyDecoder::Result KeyDecoder::DecodeCsi(std::string_view input) {
  const size_t body = scan_.introducer;
  // The linux console's function keys: ESC [ [ A to ESC [ [ E.
  if (input.size() > body && input[body] == '[') {
    if (input.size() == body + 1) return {};
    unsigned char c = static_cast<unsigned char>(input[body + 1]);
    return Key(EditKey::kIgnored, c >= 0x20 && c <= 0x7E ? body + 2 : body + 1);
  }
  for (size_t i = scan_.scanned; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c >= 0x20 && c <= 0x3F) continue;  // parameters and intermediates
    // A byte that cannot be part of the sequence cuts it short; it is a key
    // of its own.
    if (c < 0x20 || c > 0x7E) return Key(EditKey::kIgnored, i);
    std::string_view parameters = input.substr(body, i - body);
    // A paste begins whatever came before it, an Escape key included.
    if (c == '~' && parameters == kPasteStart) {
      scan_ = {Unfinished::kPaste, i + 1, i + 1};
      return DecodePaste(input);
    }
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) {
      return Key(EditKey::kIgnored, i + 1);
    }
    if (c == '~') return Key(TildeKey(parameters), i + 1);
    // "1;5C": a second parameter is the modifier, 1 plus those held ("1;1C"
    // holds none).
    bool modified = scan_.alt;
    if (size_t semicolon = parameters.find(';');
        semicolon != std::string_view::npos) {
      modified =
          modified || FirstParameter(parameters.substr(semicolon + 1)) > 1;
    }
    return Key(CursorKey(static_cast<char>(c), modified), i + 1);
  }
  scan_.scanned = input.size();
  return {};
}

// ESC O final, possibly with a modifier digit before the final. `input`
// starts with the introducer. rxvt sends its Ctrl-arrows as ESC O a to d.
KeyDecoder::Result KeyDecoder::DecodeSs3(std::string_view input) {
  const size_t body = scan_.introducer;
  for (size_t i = scan_.scanned; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c >= '0' && c <= '9') continue;
    if (c < 0x40 || c > 0x7E) return Key(EditKey::kIgnored, i);
    if (c >= 'a' && c <= 'd') {
      return Key(CursorKey(static_cast<char>(c - 'a' + 'A'), true), i + 1);
    }
    bool modified =
        scan_.alt || FirstParameter(input.substr(body, i - body)) > 1;
    return Key(CursorKey(static_cast<char>(c), modified), i + 1);
  }
  scan_.scanned = input.size();
  return {};
}

namespace {

// The part of the end marker that may have begun at the end of `input`.
size_t MarkerStartAtEnd(std::string_view input, size_t body) {
  for (size_t length = std::min(kPasteEnd.size() - 1, input.size() - body);
       length > 0; --length) {
    if (input.ends_with(kPasteEnd.substr(0, length))) return length;
  }
  return 0;
}

}  // namespace

// A paste whose end marker has not come: what it holds is pasted, but for
// the marker's first bytes if they have come, which go with it.
KeyDecoder::Result KeyDecoder::TimedOutPaste(std::string_view input) {
  const size_t body = scan_.introducer;
  const size_t held = input.size() - MarkerStartAtEnd(input, body);
  return Key(EditKey::kPaste, input.size(),
             std::string(input.substr(body, held - body)));
}

// The body of a bracketed paste, up to its end marker, whatever it holds.
KeyDecoder::Result KeyDecoder::DecodePaste(std::string_view input) {
  const size_t body = scan_.introducer;
  size_t end = input.find(kPasteEnd, scan_.scanned);
  if (end == std::string_view::npos) {
    // The marker's first bytes may be at the end already.
    scan_.scanned = std::max(
        body, input.size() - std::min(input.size(), kPasteEnd.size() - 1));
    return {};
  }
  return Key(EditKey::kPaste, end + kPasteEnd.size(),
             std::string(input.substr(body, end - body)));
}

}  // namespace commitform
