#ifndef COMMITFORM_QUESTIONNAIRE_CHAR_WIDTH_H_
#define COMMITFORM_QUESTIONNAIRE_CHAR_WIDTH_H_

#include <cstddef>
#include <string_view>

namespace commitform {

// Columns a terminal gives to code point `cp`: 2 for wide East Asian
// characters, 0 for combining marks and format characters (which join the
// character before them), 1 for everything else. By the Unicode tables alone,
// not by the process's locale.
int CharWidth(char32_t cp);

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

#endif  // COMMITFORM_QUESTIONNAIRE_CHAR_WIDTH_H_
