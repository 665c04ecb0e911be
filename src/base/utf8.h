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

}  // namespace commitform

#endif  // COMMITFORM_BASE_UTF8_H_
