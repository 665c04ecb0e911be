#ifndef COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
#define COMMITFORM_LINE_EDITOR_KEY_DECODER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace commitform {

// What a key press asks of the line editor. Every byte that comes from the
// terminal belongs to exactly one key; keys that edit nothing are kIgnored,
// so no escape or control byte ever reaches an answer as a key. Ctrl-X,
// unless it is a signal key, begins a key of two: Ctrl-X Ctrl-E; before any
// other key it is dropped, and that key counts as if typed alone.
enum class EditKey {
  kInsert,            // printable characters (valid UTF-8), in `text`
  kPaste,             // a bracketed paste: its bytes as they came, in `text`
  kLineBreak,         // Alt-Enter
  kTab,               // Tab
  kBackTab,           // Shift-Tab
  kEnter,             // CR, LF, or CR LF as one
  kLeft,              // Left, Ctrl-B
  kRight,             // Right, Ctrl-F
  kWordLeft,          // Ctrl-Left, Alt-Left (also ESC ESC [ D), Alt-B
  kWordRight,         // Ctrl-Right, Alt-Right (also ESC ESC [ C), Alt-F
  kHome,              // Home, Ctrl-A
  kEnd,               // End, Ctrl-E
  kBackspace,         // DEL, Ctrl-H
  kDelete,            // Delete
  kEndOfInput,        // Ctrl-D
  kDeleteWordBefore,  // Ctrl-W, Alt-Backspace (ESC DEL or ESC Ctrl-H)
  kDeleteWordAfter,   // Alt-D, Ctrl-Delete
  kDeleteToStart,     // Ctrl-U
  kDeleteToEnd,       // Ctrl-K
  kUp,                // Up, Ctrl-P: a row up, from the first the history
  kDown,              // Down, Ctrl-N: a row down, from the last the history
  kRedraw,            // Ctrl-L
  kYank,              // Ctrl-Y
  kUndo,              // Ctrl-_ and Ctrl-/ (both send 0x1F)
  kTranspose,         // Ctrl-T
  kInterrupt,         // the terminal's interrupt key (Ctrl-C): SignalKeys
  kQuit,              // its quit key (Ctrl-\)
  kSuspend,           // its suspend key (Ctrl-Z)
  kEditExternally,    // Ctrl-X Ctrl-E
  kIgnored,           // anything else, consumed whole
};

struct DecodedKey {
  EditKey key = EditKey::kIgnored;
  // kInsert: one or more printable characters (a run of them typed or pasted
  // without brackets may come as one key). kPaste: the bytes between the
  // paste's markers, unchecked. kEnter: the bytes it came as ("\r", "\n" or
  // "\r\n"), so that the caller can tell a CR that may have its LF still to
  // come. Empty otherwise.
  std::string text;
};

// The bytes that are the terminal's signal keys, as its settings name them;
// -1 for a key that is off. A byte that is no signal key is an ordinary key
// (Ctrl-C then edits nothing).
struct SignalKeys {
  int interrupt = 0x03;
  int quit = 0x1C;
  int suspend = 0x1A;
};

// How long the decoder waits before TimedOut(): a lone ESC is the Escape key
// after this much quiet, a terminal sends a longer key in one piece.
constexpr int kEscapeQuietMs = 50;
// A bracketed paste whose end marker has not come after this much quiet ends
// there: what comes next is typed.
constexpr int kPasteQuietMs = 1000;

// Turns the bytes a terminal sends into keys. Bytes may arrive in any pieces:
// the keys come out the same however the input is cut, except that a lone
// ESC is told apart from the start of a longer key only by time, and a paste
// whose end never comes ends after a quiet gap (see QuietLimitMs). Nothing is
// asked of the terminal, so nothing but keys is expected from it: ESC ], ESC
// P, ESC X, ESC ^ and ESC _ are Alt keys like the others. Decoding is linear
// in the bytes fed: an unfinished key is never scanned again from its start.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes);

  // The bytes the signal keys are from now on (the standard ones at first).
  // Only a key's first byte is looked at: inside an escape sequence or a
  // paste they are bytes of that key.
  void SetSignalKeys(const SignalKeys& keys) { signal_keys_ = keys; }

  // The next whole key, or nullopt when nothing whole is buffered.
  std::optional<DecodedKey> Next();

  // How long the caller waits for more before it calls TimedOut(), or
  // nullopt for no limit (nothing buffered, or a key a terminal sends whole
  // however slowly it travels: a UTF-8 character split between reads, ESC
  // [ ..., ESC O ...; or a Ctrl-X, until the key after it is typed). After
  // kEscapeQuietMs an ESC (or two) that may still start a longer key is the
  // Escape key; after kPasteQuietMs a paste whose end marker has not come ends
  // with what it holds, and what follows is typed. More bytes start the wait
  // again.
  std::optional<int> QuietLimitMs() const;
  void TimedOut();

  // Nothing buffered.
  bool empty() const { return start_ == buffer_.size(); }

  // The bytes buffered but not yet decoded.
  std::string_view buffered() const {
    return std::string_view(buffer_).substr(start_);
  }

 private:
  // A key whose start has been seen and whose end has not: where its scan
  // goes on from when more bytes come.
  enum class Unfinished { kNone, kCsi, kSs3, kPaste };
  struct Scan {
    Unfinished kind = Unfinished::kNone;
    size_t introducer = 0;  // bytes before the sequence's body (ESC [ ...)
    size_t scanned = 0;     // bytes of the key looked at already
    bool alt = false;       // after ESC ESC: Alt with the key
  };

  struct Result;
  // The signal key `c` is, if any.
  std::optional<EditKey> SignalKey(unsigned char c) const;
  static Result Key(EditKey key, size_t length, std::string text = {});
  Result Decode(std::string_view input);
  Result DecodeEscape(std::string_view input);
  Result DecodeAltEscape(std::string_view input);
  Result DecodeCsi(std::string_view input);
  Result DecodeSs3(std::string_view input);
  Result DecodePaste(std::string_view input);
  Result TimedOutPaste(std::string_view input);

  std::string buffer_;
  size_t start_ = 0;  // the first byte not decoded yet
  Scan scan_;         // of the key at start_, relative to start_
  bool timed_out_ = false;
  SignalKeys signal_keys_;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
