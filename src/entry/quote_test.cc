/*
 * Checks the quoting of text in two ways: against exact expected outputs, and by reading the
 * quoted form back with an independent parser. The tables pin down which escape each kind of input
 * gets and where the printable ranges begin and end. The round-trip tests feed hand-picked,
 * exhaustive and pseudo-random inputs through Quote and Unquote and compare the bytes. Unquote is
 * strict, so a malformed escape fails the test instead of being read leniently.
 */
#include "entry/quote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace commitform {
namespace {

using std::string_view_literals::operator""sv;

struct QuoteCase {
  std::string_view input;
  std::string_view quoted;
};

// GoogleTest finds this overload by the argument's type and calls it to show a failing parameter.
// Numbers keep invalid UTF-8 and control bytes out of the test log.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << "input bytes {";
  // Read as unsigned char, byte 0x80 shows as 128; a signed char would give -128.
  for (unsigned char b : c.input) *os << " " << static_cast<int>(b);
  *os << " }";
}

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, ExactOutput) {
  EXPECT_EQ(Quote(GetParam().input), GetParam().quoted);
}

// Raw literals hold the expected backslashes as they are written. The NUL case needs the sv
// suffix: built from a plain literal, the view would end at the first NUL and be empty.
INSTANTIATE_TEST_SUITE_P(
    AsciiAndControls, QuoteTest,
    testing::Values(QuoteCase{"", R"("")"}, QuoteCase{"abc", R"("abc")"},
                    QuoteCase{" ~", R"(" ~")"}, QuoteCase{"a\"b", R"("a\"b")"},
                    QuoteCase{"a\\b", R"("a\\b")"},
                    QuoteCase{"\\x41", R"("\\x41")"}, QuoteCase{"'", R"("'")"},
                    QuoteCase{"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
                    QuoteCase{"\0"sv, R"("\x00")"},
                    QuoteCase{"\x01", R"("\x01")"},
                    QuoteCase{"\x1b[0m", R"("\x1b[0m")"},
                    QuoteCase{"\x1f", R"("\x1f")"},
                    QuoteCase{"\x7f", R"("\x7f")"}));

INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, QuoteTest,
    testing::Values(
        // Each byte of an invalid sequence is escaped on its own.
        QuoteCase{"\x80", R"("\x80")"},  // lone continuation byte
        QuoteCase{"a\xbf!", R"("a\xbf!")"},
        QuoteCase{"\xe4\xb8", R"("\xe4\xb8")"},    // truncated at the end
        QuoteCase{"\xe4\xb8z", R"("\xe4\xb8z")"},  // cut by an ASCII byte
        QuoteCase{"\xf0\x9f\x98", R"("\xf0\x9f\x98")"},
        QuoteCase{"\xc0\x80", R"("\xc0\x80")"},          // overlong NUL
        QuoteCase{"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},  // overlong "/"
        QuoteCase{"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // surrogate D800
        QuoteCase{"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // > 10FFFF
        QuoteCase{"\xf5", R"("\xf5")"}, QuoteCase{"\xff", R"("\xff")"},
        QuoteCase{"是\xff否", R"("是\xff否")"}));

// Where the expected text must hold the bytes themselves, as for the combining mark, it is an
// ordinary literal, since a raw one would keep \xcc as four characters.
INSTANTIATE_TEST_SUITE_P(
    NonAscii, QuoteTest,
    testing::Values(
        QuoteCase{"对commit进行签名", R"("对commit进行签名")"},
        QuoteCase{"😀", R"("😀")"},                       // U+1F600
        QuoteCase{"e\xcc\x81", "\"e\xcc\x81\""},        // combining mark
        QuoteCase{"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // U+FFFD is a symbol
        QuoteCase{"\xc2\xa0", R"("\u00a0")"},           // no-break space
        QuoteCase{"\xc2\xad", R"("\u00ad")"},           // soft hyphen
        QuoteCase{"\xc2\x85", R"("\u0085")"},           // C1 control, not \x85
        QuoteCase{"\xe2\x80\xa8", R"("\u2028")"},       // line separator
        QuoteCase{"\xe3\x80\x80", R"("\u3000")"},       // ideographic space
        QuoteCase{"\xef\xbb\xbf", R"("\ufeff")"},       // byte order mark
        QuoteCase{"\xee\x80\x80", R"("\ue000")"},       // private use
        QuoteCase{"\xef\xbf\xbf", R"("\uffff")"},       // noncharacter
        QuoteCase{"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // language tag
        QuoteCase{"\xf3\xb0\x80\x80", R"("\U000f0000")"},  // private use
        QuoteCase{"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
        QuoteCase{"a\xe2\x80\xa8z\n", R"("a\u2028z\n")"}));

// Neighbours on either side of a border catch a range that is off by one, such as 0x7E and 0x7F.
// The last two values lie beyond Unicode and check that the end of the last range is compared too.
TEST(IsPrintableTest, RangeBorders) {
  struct {
    char32_t code_point;
    bool printable;
  } cases[] = {
      {0x00, false},       {0x1F, false},     {0x20, true},
      {0x7E, true},        {0x7F, false},     {0x80, false},
      {0x9F, false},       {0xA0, false},     {0xA1, true},
      {0xAC, true},        {0xAD, false},     {0xAE, true},
      {0x300, true},       {0x4E00, true},    {0xD7A3, true},
      {0xD800, false},     {0xDFFF, false},   {0xE000, false},
      {0xF8FF, false},     {0xF900, true},    {0x1680, false},
      {0x200B, false},     {0x2027, true},    {0x2028, false},
      {0x2029, false},     {0x202F, false},   {0x3000, false},
      {0x3001, true},      {0xFEFF, false},   {0xFFFD, true},
      {0xFFFE, false},     {0xFFFF, false},   {0x10000, true},
      {0x1F600, true},     {0x20000, true},   {0xE0001, false},
      {0xE0100, true},     {0xE01EF, true},   {0xF0000, false},
      {0x10FFFD, false},   {0x10FFFF, false}, {0x110000, false},
      {0xFFFFFFFF, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrintable(c.code_point), c.printable)
        << "U+" << std::hex << static_cast<uint32_t>(c.code_point);
  }
}

// Reading a quoted text back -----------------------------------------------

void AppendUtf8(std::string& out, uint32_t cp) {
  // Encodes without checking, so callers must pass at most 0x10FFFF and no surrogate. U+4E2D takes
  // the three-byte branch: 0xE0 | 4, 0x80 | 0x38 and 0x80 | 0x2D give e4 b8 ad.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Reads "00a0" as 0, 0, 10, 160. Up to eight digits fit in the 32-bit value; Unquote passes no
// more.
std::optional<uint32_t> ParseHex(std::string_view digits) {
  uint32_t value = 0;
  for (char d : digits) {
    if (d >= '0' && d <= '9') {
      value = value * 16 + static_cast<uint32_t>(d - '0');
    } else if (d >= 'a' && d <= 'f') {
      value = value * 16 + static_cast<uint32_t>(d - 'a' + 10);
    } else {
      return std::nullopt;  // upper-case digits are not written
    }
  }
  return value;
}

// Undoes Quote; nullopt for anything Quote must never write.
std::optional<std::string> Unquote(std::string_view quoted) {
  // The length is tested first because a lone quote character would otherwise pass as both the
  // opening and the closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
    return std::nullopt;
  }
  std::string_view in = quoted.substr(1, quoted.size() - 2);
  std::string out;
  while (!in.empty()) {
    char c = in.front();
    in.remove_prefix(1);
    if (c == '"') return std::nullopt;  // an unescaped quote inside
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash just before the closing quote has nothing to escape.
    if (in.empty()) return std::nullopt;
    char kind = in.front();
    in.remove_prefix(1);
    // One-character escapes are finished inside the switch and continue the outer loop; the hex
    // kinds break out of it with the number of digits to read below.
    size_t digits = 0;
    switch (kind) {
      case '"':
        out.push_back('"');
        continue;
      case '\\':
        out.push_back('\\');
        continue;
      case 'a':
        out.push_back('\a');
        continue;
      case 'b':
        out.push_back('\b');
        continue;
      case 'f':
        out.push_back('\f');
        continue;
      case 'n':
        out.push_back('\n');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'v':
        out.push_back('\v');
        continue;
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      default:
        return std::nullopt;
    }
    // Must come before the digits are taken: substr would quietly return fewer, and removing more
    // than is left is undefined. So a text ending in \x4 is rejected.
    if (in.size() < digits) return std::nullopt;
    std::optional<uint32_t> value = ParseHex(in.substr(0, digits));
    in.remove_prefix(digits);
    if (!value) return std::nullopt;
    if (kind == 'x') {
      out.push_back(static_cast<char>(*value));
    } else {
      // Neither surrogates nor values past the end of Unicode have a valid UTF-8 form, so they are
      // refused before AppendUtf8 would encode them.
      if (*value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF)) {
        return std::nullopt;
      }
      AppendUtf8(out, *value);
    }
  }
  return out;
}

// Quote must be reversible, and what it writes must be safe to show: valid
// UTF-8 made only of printable characters.
void ExpectRoundTrip(std::string_view input) {
  std::string quoted = Quote(input);
  SCOPED_TRACE("quoted: " + quoted);
  std::optional<std::string> back = Unquote(quoted);
  // Ends this function before *back is read when there is no value.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, input);
  // Comparing the bytes is not enough: Unquote copies unescaped bytes unchanged, so an invalid
  // byte that Quote failed to escape would still come back equal. This pass over the quoted text
  // finds it.
  for (std::string_view rest = quoted; !rest.empty();) {
    Utf8Char rune = DecodeUtf8(rest);
    // Checked before rune.length is used to advance.
    ASSERT_EQ(rune.kind, Utf8Char::Kind::kValid);
    ASSERT_TRUE(IsPrintable(rune.code_point))
        << "U+" << std::hex << static_cast<uint32_t>(rune.code_point);
    rest.remove_prefix(rune.length);
  }
}

// Includes text that already looks like escapes, which must come back as the same characters and
// not as what the escapes would stand for, and valid characters followed by truncated ones.
TEST(QuoteRoundTripTest, TrickyByteStrings) {
  const std::string_view inputs[] = {
      "",
      "\"\\\"\\",
      "\\x41\\u00e9\\U0001f600",
      "\0\x01\x7f\x80\xff"sv,
      "\xc2\x80\xc2\x9f\xc2\xa0\xc2\xad",
      "\xe2\x80\xa8\xe2\x80\xa9\xe3\x80\x80",
      "\xed\xa0\x80\xed\xbf\xbf",
      "\xc0\x80\xc1\xbf\xe0\x80\x80\xf0\x80\x80\x80",
      "\xf4\x90\x80\x80\xf5\xf8\xfe",
      "\xe4\xb8\xad\xe4\xb8",
      "\xf0\x9f\x98\x80\xf0\x9f\x98",
      "\xf3\xa0\x80\x81\xf3\xb0\x80\x80\xf4\x8f\xbf\xbf",
      "对commit进行签名\n\t😀",
  };
  for (std::string_view input : inputs) ExpectRoundTrip(input);
}

TEST(QuoteRoundTripTest, EveryByte) {
  std::string all;
  // An int counter can reach 256 and end the loop; an unsigned char would wrap to 0.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    ExpectRoundTrip(one);
    all += one;
  }
  // In ascending order the continuation bytes come before the lead bytes, so no valid multi-byte
  // character forms and each byte from 0x80 up has to be escaped on its own.
  ExpectRoundTrip(all);
}

TEST(QuoteRoundTripTest, EveryCodePoint) {
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates have no valid encoding; their byte forms are covered by the invalid input cases.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string encoded;
    AppendUtf8(encoded, cp);
    std::string quoted = Quote(encoded);
    std::optional<std::string> back = Unquote(quoted);
    // Stops at the first failure, so that one mistake does not produce a message for each of over
    // a million code points.
    ASSERT_TRUE(back.has_value() && *back == encoded)
        << "U+" << std::hex << cp << " quoted as " << quoted;
  }
}

TEST(QuoteRoundTripTest, MixedStringsFromAFixedSeed) {
  // Pieces that are troublesome next to each other: escapes, lead bytes
  // without their continuation, continuation bytes without a lead.
  const std::string_view pieces[] = {
      "a",    "\\",           "\"",   "x",    "u",        "0",
      "\n",   "\x7f",         "\x80", "\xbf", "\xc2",     "\xe4",
      "\xf0", "\xf4",         "\xed", "\xa0", "\xc2\xa0", "中",
      "😀",    "\xe2\x80\xa8", "\0"sv,
  };
  // A fixed seed makes a failure repeatable with the same standard library. Pieces may also join
  // into valid characters: e4, 80 and bf in a row make U+403F, whereas e4 before "a" stays
  // invalid.
  std::mt19937 random(20240501);
  // Both bounds are inclusive, hence the - 1. A length of 0 gives the empty string.
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int i = 0; i < 2000; ++i) {
    std::string input;
    for (int n = length(random); n > 0; --n) input += pieces[pick(random)];
    ExpectRoundTrip(input);
    // A failed ASSERT in ExpectRoundTrip returns only from that function, so the loop has to stop
    // itself.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace commitform
