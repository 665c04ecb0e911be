// Helpers shared by the fuzz targets: a property check that stops the run with
// a readable reason, and a UTF-8 decoder and encoder of their own, so that the
// targets do not judge the program's text handling with the program's code.

#ifndef COMMITFORM_FUZZ_FUZZ_SUPPORT_H_
#define COMMITFORM_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the run (libFuzzer then keeps the input as a crash) when a property
// does not hold.
#define FUZZ_CHECK(condition)                                          \
  do {                                                                 \
    if (!(condition)) {                                                \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, \
                   __LINE__, #condition);                              \
      std::abort();                                                    \
    }                                                                  \
  } while (false)

namespace commitform_fuzz {

struct Utf8Char {
  char32_t code_point;  // meaningful only when valid
  size_t width;         // bytes taken; 1 for an invalid byte
  bool valid;
};

// The first character of non-empty `text`, by the definition of UTF-8: the
// shortest form only, no surrogates, nothing above U+10FFFF. Anything else is
// one invalid byte.
inline Utf8Char DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  size_t width = 0;
  char32_t code_point = 0;
  if ((lead & 0xE0) == 0xC0) {
    width = 2, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    width = 3, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    width = 4, code_point = lead & 0x07;
  } else {
    return {0, 1, false};
  }
  if (text.size() < width) return {0, 1, false};
  for (size_t i = 1; i < width; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 1, false};
    code_point = (code_point << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kShortest[width] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return {0, 1, false};
  }
  return {code_point, width, true};
}

inline bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    Utf8Char c = DecodeUtf8(text);
    if (!c.valid) return false;
    text.remove_prefix(c.width);
  }
  return true;
}

// The UTF-8 form of a Unicode scalar value.
inline std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The white-space characters that answers and git's output are trimmed of.
inline constexpr char32_t kWhiteSpace[] = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

inline bool IsWhiteSpace(char32_t cp) {
  for (char32_t space : kWhiteSpace) {
    if (cp == space) return true;
  }
  return false;
}

}  // namespace commitform_fuzz

#endif  // COMMITFORM_FUZZ_FUZZ_SUPPORT_H_
