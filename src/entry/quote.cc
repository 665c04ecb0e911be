/*
 * Turns arbitrary bytes into double-quoted printable text, decoding one UTF-8 character at a time
 * and either copying or escaping it. Whether a character is copied is decided by a binary search
 * over a table of code point ranges. What fails that test or does not decode goes out as a short
 * escape or as fixed-width hex.
 */
#include "entry/quote.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/utf8.h"

namespace commitform {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Both ends of a range belong to it. The ranges must ascend without overlapping, or the binary
// search in IsPrintable goes wrong.
constexpr CodePointRange kPrintable[] = {
#include "entry/printable_table.inc"
};

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, char prefix, uint32_t value, int digits) {
  out.push_back('\\');
  out.push_back(prefix);
  // Highest digit first, leading zeros kept: 0xA0 in 4 digits gives 00a0.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

}  // namespace

bool IsPrintable(char32_t code_point) {
  // Finds the first range that starts past the code point; only the range before it can hold the
  // code point.
  auto after = std::upper_bound(
      std::begin(kPrintable), std::end(kPrintable), code_point,
      [](char32_t cp, const CodePointRange& r) { return cp < r.first; });
  return after != std::begin(kPrintable) &&
         code_point <= std::prev(after)->last;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    Utf8Char rune = DecodeUtf8(text);
    if (rune.kind != Utf8Char::Kind::kValid) {
      AppendHex(out, 'x', static_cast<unsigned char>(text.front()), 2);
    } else if (rune.code_point == '"' || rune.code_point == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(rune.code_point));
    } else if (IsPrintable(rune.code_point)) {
      out.append(text.substr(0, rune.length));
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
    // An invalid or truncated sequence is one byte, written in hex.
    text.remove_prefix(rune.kind == Utf8Char::Kind::kValid ? rune.length : 1);
  }
  out.push_back('"');
  return out;
}

}  // namespace commitform
