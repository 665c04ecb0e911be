// The option parser and the quoting of option values in its error line.
//
// The input is a command line, its arguments separated by NUL bytes, parsed
// against the program's three options. Properties:
//  - an invalid-boolean-value line holds a quoted value that decodes back to
//    exactly the value of an argument that set one of the options;
//  - Quote's output, for the whole input as a value, decodes back to the
//    input, is valid UTF-8, shows no control, format, separator or
//    private-use character raw, and uses each escape only where it is due.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/flags.h"
#include "entry/quote.h"
#include "fuzz_support.h"

namespace {

using commitform_fuzz::DecodeUtf8;
using commitform_fuzz::EncodeUtf8;
using commitform_fuzz::IsValidUtf8;
using commitform_fuzz::IsWhiteSpace;
using commitform_fuzz::Utf8Char;

std::optional<uint32_t> LowerHex(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

struct LetterEscape {
  char letter;
  char byte;
};
constexpr LetterEscape kLetterEscapes[] = {
    {'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'}, {'r', '\r'},
    {'t', '\t'}, {'v', '\v'}, {'\\', '\\'}, {'"', '"'},
};

// Reads one quoted value from the start of `text`: a double quote, the value
// with its escapes, a closing double quote. Returns the value and sets
// `consumed` to the length of the quoted form; nullopt when `text` does not
// start with a well-formed quoted value or uses an escape where it is not due.
std::optional<std::string> Unquote(std::string_view text, size_t& consumed) {
  if (text.empty() || text[0] != '"') return std::nullopt;
  std::string value;
  size_t i = 1;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      consumed = i + 1;
      return value;
    }
    if (c != '\\') {
      value += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    char kind = text[i + 1];
    i += 2;
    bool letter_escape = false;
    for (const LetterEscape& escape : kLetterEscapes) {
      if (kind == escape.letter) {
        value += escape.byte;
        letter_escape = true;
      }
    }
    if (letter_escape) continue;
    size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (digits == 0 || i + digits > text.size()) return std::nullopt;
    std::optional<uint32_t> number = LowerHex(text.substr(i, digits));
    if (!number) return std::nullopt;
    i += digits;
    if (kind == 'x') {
      // Below 0x80 only for a control character without a letter escape of
      // its own; from 0x80 up it stands for a byte outside valid UTF-8.
      if (*number < 0x80 && !(*number < 0x20 || *number == 0x7F)) {
        return std::nullopt;
      }
      for (const LetterEscape& escape : kLetterEscapes) {
        if (*number == static_cast<unsigned char>(escape.byte)) {
          return std::nullopt;
        }
      }
      value += static_cast<char>(*number);
      continue;
    }
    char32_t cp = *number;
    // \u for a character of the basic plane beyond ASCII, \U beyond it.
    if (kind == 'u' && cp < 0x80) return std::nullopt;
    if (kind == 'U' && (cp < 0x10000 || cp > 0x10FFFF)) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
    value += EncodeUtf8(cp);
  }
  return std::nullopt;  // no closing quote
}

// Characters that must never be written raw inside quotes: controls, the
// separators (white space other than the space itself), some common format
// characters and the private-use planes.
bool MustBeEscaped(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if (cp != ' ' && IsWhiteSpace(cp)) return true;
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
      (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
      cp == 0xFEFF) {
    return true;
  }
  return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000;
}

void CheckQuote(std::string_view value) {
  std::string quoted = commitform::Quote(value);
  FUZZ_CHECK(IsValidUtf8(quoted));
  for (std::string_view rest = quoted; !rest.empty();) {
    Utf8Char c = DecodeUtf8(rest);
    FUZZ_CHECK(!MustBeEscaped(c.code_point));
    rest.remove_prefix(c.width);
  }
  size_t consumed = 0;
  std::optional<std::string> decoded = Unquote(quoted, consumed);
  FUZZ_CHECK(decoded.has_value());
  FUZZ_CHECK(consumed == quoted.size());
  FUZZ_CHECK(*decoded == value);
}

constexpr std::string_view kInvalidValue = "invalid boolean value ";
constexpr std::string_view kParseError = ": parse error";

void CheckInvalidValueLine(std::string_view line,
                           const std::vector<std::string_view>& args) {
  FUZZ_CHECK(IsValidUtf8(line));
  std::string_view rest = line.substr(kInvalidValue.size());
  size_t consumed = 0;
  std::optional<std::string> value = Unquote(rest, consumed);
  FUZZ_CHECK(value.has_value());
  FUZZ_CHECK(rest.substr(0, consumed) == commitform::Quote(*value));
  rest.remove_prefix(consumed);
  FUZZ_CHECK(rest.starts_with(" for -"));
  FUZZ_CHECK(rest.ends_with(kParseError));
  rest.remove_prefix(6);
  rest.remove_suffix(kParseError.size());
  std::string_view name = rest;
  FUZZ_CHECK(name == "amend" || name == "S" || name == "author");
  // The value is exactly the one written after the "=" of an argument that
  // named this option.
  bool found = false;
  for (std::string_view arg : args) {
    for (std::string_view dashes : {"-", "--"}) {
      std::string option = std::string(dashes) + std::string(name) + "=";
      if (arg.starts_with(option) && arg.substr(option.size()) == *value) {
        found = true;
      }
    }
  }
  FUZZ_CHECK(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckQuote(input);

  std::vector<std::string_view> args;
  if (!input.empty()) {
    size_t start = 0;
    for (;;) {
      size_t nul = input.find('\0', start);
      args.push_back(input.substr(start, nul - start));
      if (nul == std::string_view::npos) break;
      start = nul + 1;
    }
  }
  commitform::BoolFlag flags[] = {
      {"amend", "a"},
      {"S", "s"},
      {"author", "b"},
  };
  commitform::FlagParse parse = commitform::ParseFlags(flags, args);
  if (parse.outcome != commitform::FlagParse::Outcome::kError) {
    FUZZ_CHECK(parse.error.empty());
  } else if (parse.error.starts_with(kInvalidValue)) {
    CheckInvalidValueLine(parse.error, args);
  }
  return 0;
}
