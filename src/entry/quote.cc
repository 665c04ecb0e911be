#include "entry/quote.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace commitform {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

constexpr CodePointRange kPrintable[] = {
#include "entry/printable_table.inc"
};

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, char prefix, uint32_t value, int digits) {
  out.push_back('\\');
  out.push_back(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

}  // namespace

bool IsPrintable(char32_t code_point) {
  auto after = std::upper_bound(
      std::begin(kPrintable), std::end(kPrintable), code_point,
      [](char32_t cp, const CodePointRange& r) { return cp < r.first; });
  return after != std::begin(kPrintable) &&
         code_point <= std::prev(after)->last;
}

DecodedRune DecodeRune(std::string_view text) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const DecodedRune invalid = {0xFFFD, 1, false};
  unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  size_t width;
  char32_t cp;
  char32_t min;  // the smallest code point that needs this many bytes
  if (lead >= 0xC2 && lead <= 0xDF) {
    width = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return invalid;
  }
  if (text.size() < width) return invalid;
  for (size_t i = 1; i < width; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return invalid;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return invalid;
  }
  return {cp, width, true};
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    DecodedRune rune = DecodeRune(text);
    if (!rune.valid) {
      AppendHex(out, 'x', static_cast<unsigned char>(text.front()), 2);
    } else if (rune.code_point == '"' || rune.code_point == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(rune.code_point));
    } else if (IsPrintable(rune.code_point)) {
      out.append(text.substr(0, rune.width));
    } else {
      switch (rune.code_point) {
        case '\a':
          out.append("\\a");
          break;
        case '\b':
          out.append("\\b");
          break;
        case '\f':
          out.append("\\f");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\t':
          out.append("\\t");
          break;
        case '\v':
          out.append("\\v");
          break;
        default:
          if (rune.code_point < ' ' || rune.code_point == 0x7F) {
            AppendHex(out, 'x', rune.code_point, 2);
          } else if (rune.code_point < 0x10000) {
            AppendHex(out, 'u', rune.code_point, 4);
          } else {
            AppendHex(out, 'U', rune.code_point, 8);
          }
      }
    }
    text.remove_prefix(rune.width);
  }
  out.push_back('"');
  return out;
}

}  // namespace commitform
