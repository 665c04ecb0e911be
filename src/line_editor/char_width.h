#ifndef COMMITFORM_LINE_EDITOR_CHAR_WIDTH_H_
#define COMMITFORM_LINE_EDITOR_CHAR_WIDTH_H_

#include <string_view>

#include "base/utf8.h"

namespace commitform {

// Columns a terminal gives to code point `cp`: 2 for wide East Asian
// characters, 0 for combining marks and format characters (which join the
// character before them), 1 for everything else. By the Unicode tables alone,
// not by the process's locale.
int CharWidth(char32_t cp);

// Columns `text` takes on one row as the line editor draws it: the sum of
// its code points' widths, so that a grapheme cluster counts what its parts
// are drawn in and a Chinese character two; a byte that is not part of valid
// UTF-8 takes one.
int TextWidth(std::string_view text);

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_CHAR_WIDTH_H_
