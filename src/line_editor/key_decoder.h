#ifndef COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
#define COMMITFORM_LINE_EDITOR_KEY_DECODER_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace commitform {

// What a key press asks of the line editor. Every byte that comes from the
// terminal belongs to exactly one key; keys that edit nothing are kIgnored,
// so no escape or control byte ever reaches an answer.
enum class EditKey {
  kInsert,            // one printable character (valid UTF-8), in `text`
  kEnter,             // CR, LF, or CR LF as one
  kLeft,              // Left, Ctrl-B
  kRight,             // Right, Ctrl-F
  kWordLeft,          // Ctrl-Left, Alt-B
  kWordRight,         // Ctrl-Right, Alt-F
  kHome,              // Home, Ctrl-A
  kEnd,               // End, Ctrl-E
  kBackspace,         // DEL, Ctrl-H
  kDelete,            // Delete
  kEndOfInput,        // Ctrl-D
  kDeleteWordBefore,  // Ctrl-W
  kDeleteToStart,     // Ctrl-U
  kDeleteToEnd,       // Ctrl-K
  kHistoryUp,         // Up
  kHistoryDown,       // Down
  kRedraw,            // Ctrl-L
  kIgnored,           // anything else, consumed whole
};

struct DecodedKey {
  EditKey key = EditKey::kIgnored;
  size_t length = 0;      // bytes of the input it takes, at least 1
  std::string_view text;  // kInsert only: the character's bytes in the input
};

// Decodes the key at the start of `input`, which is not empty. When `input`
// holds only the beginning of a longer key (a lone ESC, part of an escape
// sequence or of a string such as a window title's, part of a UTF-8
// character) and `more_may_follow`, returns nullopt: the caller waits briefly
// for more bytes and calls again, and when none came it calls with
// `more_may_follow` false and gets a whole key for what is there.
// A CR at the end of `input` is Enter at once, not such a beginning: Enter must
// act without delay, and a line feed that comes with the next read is the
// caller's to drop.
std::optional<DecodedKey> DecodeKey(std::string_view input,
                                    bool more_may_follow);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_KEY_DECODER_H_
