#ifndef COMMITFORM_ENTRY_QUOTE_H_
#define COMMITFORM_ENTRY_QUOTE_H_

#include <string>
#include <string_view>

namespace commitform {

// Whether a code point is printable: a letter, mark, number, punctuation or
// symbol (Unicode general categories L, M, N, P, S), or the ASCII space.
bool IsPrintable(char32_t code_point);

// Writes `text` between double quotes so that every byte of it can be read
// back: `"` and `\` get a backslash, control characters become \a \b \f \n \r
// \t \v or \xNN, bytes that are not valid UTF-8 become \xNN, other
// non-printable characters \uNNNN or \UNNNNNNNN; the rest, Chinese included,
// stays as it is.
std::string Quote(std::string_view text);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_QUOTE_H_
