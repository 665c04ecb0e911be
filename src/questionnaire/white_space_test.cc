#include "questionnaire/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace commitform {
namespace {

// Every white-space character, in its UTF-8 form.
constexpr std::string_view kSpaces[] = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085",
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
    "\u2029", "\u202F", "\u205F", "\u3000",
};

// Characters that are not white space, among them the neighbours of every
// range of the set and the invisible characters that are easily mistaken for
// spaces.
constexpr std::string_view kNonSpaces[] = {
    std::string_view("\0", 1),
    "\x08",
    "\x0E",
    "\x1C",
    "\x1F",
    "\x21",
    "\x7F",
    "\u0084",
    "\u0086",
    "\u009F",
    "\u00A1",
    "\u167F",
    "\u1681",
    "\u180E",  // Mongolian vowel separator
    "\u1FFF",
    "\u200B",  // zero-width space
    "\u2027",
    "\u202A",
    "\u202E",
    "\u2030",
    "\u205E",
    "\u2060",
    "\u2FFF",
    "\u3001",
    "\uFEFF",  // byte order mark
};

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
    hex += ' ';
  }
  return hex;
}

// Both forms of the trimming must agree.
void ExpectTrimmed(std::string_view text, std::string_view want) {
  EXPECT_EQ(TrimSpace(text), want) << "text: " << Hex(text);
  std::string in_place(text);
  TrimSpaceInPlace(in_place);
  EXPECT_EQ(in_place, want) << "in place, text: " << Hex(text);
}

TEST(TrimSpaceTest, RemovesEveryWhiteSpaceCharacterFromBothEnds) {
  for (std::string_view space : kSpaces) {
    std::string s(space);
    ExpectTrimmed(s + s + "a" + s + "b" + s + s, "a" + s + "b");
  }
}

TEST(TrimSpaceTest, KeepsCharactersOutsideTheSet) {
  for (std::string_view other : kNonSpaces) {
    std::string c(other);
    ExpectTrimmed(c + "a" + c, c + "a" + c);
    // Trimming stops at them, also with white space around.
    ExpectTrimmed(" \u3000" + c + " a " + c + "\u00A0\t", c + " a " + c);
  }
}

TEST(TrimSpaceTest, AllWhiteSpaceAndEmptyBecomeEmpty) {
  std::string all;
  for (std::string_view space : kSpaces) all += space;
  ExpectTrimmed(all, "");
  ExpectTrimmed("", "");
  ExpectTrimmed(" ", "");
  ExpectTrimmed("\u3000", "");
}

TEST(TrimSpaceTest, InvalidUtf8StopsTrimmingAndIsKept) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      // The second bytes of U+0085 and U+00A0 alone are not white space.
      {"\x85", "\x85"},
      {"\xA0", "\xA0"},
      {" \x85 ", "\x85"},
      {"\t\xA0\n", "\xA0"},
      {"\x85 a \xA0", "\x85 a \xA0"},
      // A lead byte without its continuation bytes.
      {"\xC2", "\xC2"},
      {" a\xE3\x80 ", "a\xE3\x80"},
      {" \xE3\x80 a", "\xE3\x80 a"},
      // Overlong form of the space.
      {" \xC0\xA0 ", "\xC0\xA0"},
      // A stray continuation byte after a valid U+2000 stops the trimming
      // from the right, while from the left U+2000 goes and the byte stays.
      {"a\xE2\x80\x80\x80", "a\xE2\x80\x80\x80"},
      {"\xE2\x80\x80\x80z", "\x80z"},
      // A broken sequence in front of a valid one: the valid one is trimmed.
      {"a\xE2\xC2\xA0", "a\xE2"},
      // Bytes that never occur in UTF-8.
      {"core\xFF \n", "core\xFF"},
      {" \xFEzz", "\xFEzz"},
  };
  for (const Case& c : cases) ExpectTrimmed(c.text, c.want);
}

TEST(TrimSpaceTest, LeavesTheInsideByteForByte) {
  constexpr std::string_view kInsides[] = {
      "two  spaces", "a\u3000b",   "line\r\nline",
      "tab\tinside", "MiXeD Case", "\xFF\xFE invalid inside \x85\xA0 too",
      "中文 描述",
  };
  for (std::string_view inside : kInsides) {
    ExpectTrimmed("\u2003 " + std::string(inside) + "\r\n", inside);
    ExpectTrimmed(inside, inside);
  }
}

}  // namespace
}  // namespace commitform
