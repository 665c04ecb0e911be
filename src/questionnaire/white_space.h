#ifndef COMMITFORM_QUESTIONNAIRE_WHITE_SPACE_H_
#define COMMITFORM_QUESTIONNAIRE_WHITE_SPACE_H_

#include <string>
#include <string_view>

namespace commitform {

// Removes white space from both ends of UTF-8 text: the bytes 0x09-0x0D and
// 0x20 and the code points U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. A byte that is not part of valid UTF-8 is
// not white space and stops the trimming; the inside is left byte for byte.
std::string_view TrimSpace(std::string_view text);

// The same, in place, without copying what remains.
void TrimSpaceInPlace(std::string& text);

}  // namespace commitform

#endif  // COMMITFORM_QUESTIONNAIRE_WHITE_SPACE_H_
