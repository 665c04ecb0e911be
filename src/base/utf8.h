#ifndef COMMITFORM_BASE_UTF8_H_
#define COMMITFORM_BASE_UTF8_H_

#include <cstddef>
#include <string_view>

namespace commitform {

// The UTF-8 character at the start of some bytes.
struct Utf8Char {
  enum class Kind {
    kValid,      // a whole character in its shortest form, at most U+10FFFF,
                 // not a surrogate
    kInvalid,    // the first byte cannot begin such a character
    kTruncated,  // the bytes begin one but end before it is whole
  };
  Kind kind = Kind::kInvalid;
  char32_t code_point = 0;  // kValid only
  size_t length = 1;        // kValid: its bytes; kInvalid: 1; kTruncated: all
};

// Reads the character at the start of `text`, which is not empty.
Utf8Char DecodeUtf8(std::string_view text);

// Whether `byte` continues a character rather than begins one.
inline bool IsUtf8Continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The control characters: C0, DEL and C1.
inline bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// White space, the one rule for trimming answers and git's report and for
// the word keys: the bytes 0x09 to 0x0D and 0x20, and U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool IsWhiteSpace(char32_t cp);

}  // namespace commitform

#endif  // COMMITFORM_BASE_UTF8_H_
