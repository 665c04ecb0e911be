#ifndef COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
#define COMMITFORM_LINE_EDITOR_KEY_DECODER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace commitform {

// What a key press asks of the line editor. Every byte that comes from the
// terminal belongs to exactly one key; keys that edit nothing are kIgnored,
// so no escape or control byte ever reaches an answer as a key. Ctrl-X
// begins a key of two: Ctrl-X Ctrl-E; before any other key it is dropped,
// and that key counts as if typed alone.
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
  kHistoryUp,         // Up, Ctrl-P
  kHistoryDown,       // Down, Ctrl-N
  kRedraw,            // Ctrl-L
  kYank,              // Ctrl-Y
  kUndo,              // Ctrl-_ and Ctrl-/ (both send 0x1F)
  kTranspose,         // Ctrl-T
  kInterrupt,         // Ctrl-C
  kQuit,              // Ctrl-\ (0x1C)
  kSuspend,           // Ctrl-Z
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

// Turns the bytes a terminal sends into keys. Bytes may arrive in any pieces:
// the keys come out the same however the input is cut, except that a lone
// ESC is told apart from the start of a longer key only by time, an
// unfinished terminal string ends after a quiet gap (see WaitsBriefly), and a
// string starter ending what has come is an Alt key. Decoding is linear in the
// bytes fed: an unfinished key is never scanned again from its start.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes);

  // The next whole key, or nullopt when nothing whole is buffered.
  std::optional<DecodedKey> Next();

  // Whether what is buffered is only an ESC (or two) that may still start a
  // longer key, or a terminal string (ESC ] ..., ESC P ...) that has not
  // ended: the caller waits a short while for more and then calls
  // TimedOut(), which makes them an Escape key, or ends the string, ignored
  // whole. Any other unfinished key (a UTF-8 character split between reads,
  // ESC [ ..., ESC O, a paste whose end marker has not come, a Ctrl-X before
  // the key after it) is waited for without limit: a terminal sends it
  // whole, however slowly it travels, and a person types the second key.
  //
  // A string starter that ends what has been fed (ESC ] alone in a read) is
  // the Alt key that sends it: a terminal sends its strings in one piece.
  bool WaitsBriefly() const;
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
  enum class Unfinished { kNone, kCsi, kSs3, kString, kPaste };
  struct Scan {
    Unfinished kind = Unfinished::kNone;
    size_t introducer = 0;  // bytes before the sequence's body (ESC [ ...)
    size_t scanned = 0;     // bytes of the key looked at already
    bool alt = false;       // after ESC ESC: Alt with the key
  };

  struct Result;
  static Result Key(EditKey key, size_t length, std::string text = {});
  Result Decode(std::string_view input);
  Result DecodeEscape(std::string_view input);
  Result DecodeAltEscape(std::string_view input);
  Result DecodeCsi(std::string_view input);
  Result DecodeSs3(std::string_view input);
  Result DecodeString(std::string_view input);
  Result DecodePaste(std::string_view input);

  std::string buffer_;
  size_t start_ = 0;  // the first byte not decoded yet
  Scan scan_;         // of the key at start_, relative to start_
  bool timed_out_ = false;
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
