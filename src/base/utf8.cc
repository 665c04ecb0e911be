#include "base/utf8.h"

namespace commitform {

bool IsWhiteSpace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == ' ';
  return c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

Utf8Char DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {Utf8Char::Kind::kValid, lead, 1};
  // The allowed range of the second byte rules out overlong forms,
  // surrogates and code points above U+10FFFF as early as possible, so that
  // a truncated sequence is only ever the start of a valid one.
  size_t length = 0;
  char32_t cp = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == text.size()) return {Utf8Char::Kind::kTruncated, 0, i};
    const unsigned char c = byte(i);
    if (i == 1 ? (c < low || c > high)
               : !IsUtf8Continuation(static_cast<char>(c)))
      return {};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {Utf8Char::Kind::kValid, cp, length};
}

}  // namespace commitform
