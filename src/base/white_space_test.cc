#include "base/white_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_output.h"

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

// Keeps what is written.
using testing_util::TextOutput;

// What the stream trimming writes for `text` cut at `cuts` (ascending).
std::string Streamed(std::string_view text, const std::vector<size_t>& cuts) {
  StreamTrimmer trimmer;
  TextOutput out;
  size_t from = 0;
  for (size_t cut : cuts) {
    trimmer.Feed(text.substr(from, cut - from), out);
    from = cut;
  }
  trimmer.Feed(text.substr(from), out);
  trimmer.End(out);
  return out.text();
}

// Pieces from which the texts of the stream tests are made: white space of
// one to three bytes, other characters, and bytes that are no valid UTF-8,
// among them the starts of white-space characters cut short.
constexpr std::string_view kFragments[] = {
    " ",        "\n",       "\t",   "\r\n", "\u0085", "\u00A0",
    "\u2000",   "\u3000",   "a",    "xyz",  "中",     "\u200B",
    "\u3001",   "\xE3\x80", "\xC2", "\x85", "\xFF",   "\xE2\x80\x80\x80",
    "\xF0\x9F", "\xC0\xA0",
};

// Texts that put each fragment at the start, in the middle and at the end,
// next to white space and to other fragments.
std::vector<std::string> SampleTexts() {
  std::vector<std::string> texts = {"", "   ", "a"};
  for (std::string_view f : kFragments) {
    std::string s(f);
    texts.push_back(s);
    texts.push_back(" " + s + " \u3000");
    texts.push_back("\u3000a" + s + "\u00A0b" + s);
    texts.push_back(s + "\n\n" + s + "x" + s);
  }
  return texts;
}

// The stream writes exactly the whole-buffer trimming, for every split of
// every sample into two and into three pieces, and byte by byte.
TEST(StreamTrimmerTest, EverySplitWritesTheWholeTrimming) {
  for (const std::string& text : SampleTexts()) {
    const std::string want(TrimSpace(text));
    std::vector<size_t> bytes;
    for (size_t i = 1; i < text.size(); ++i) bytes.push_back(i);
    ASSERT_EQ(Streamed(text, bytes), want) << "byte by byte: " << Hex(text);
    for (size_t i = 0; i <= text.size(); ++i) {
      for (size_t j = i; j <= text.size(); ++j) {
        ASSERT_EQ(Streamed(text, {i, j}), want)
            << "cut at " << i << " and " << j << ": " << Hex(text);
      }
    }
  }
}

// The same for texts made at random from the fragments, cut at random.
TEST(StreamTrimmerTest, RandomTextsAndSplits) {
  std::mt19937 random(20240514);
  const auto below = [&](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (size_t n = below(12); n > 0; --n) {
      text += kFragments[below(std::size(kFragments))];
    }
    std::vector<size_t> cuts;
    for (size_t n = below(6); n > 0; --n)
      cuts.push_back(below(text.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(Streamed(text, cuts), TrimSpace(text)) << Hex(text);
  }
}

// Long runs of white space of mixed kinds, held across many pieces cut
// inside characters, come out byte for byte, also where a run is longer than
// what is written at once.
TEST(StreamTrimmerTest, LongMixedRunsOfWhiteSpace) {
  const struct {
    std::string_view character;
    size_t count;
  } runs[] = {
      {" ", 200000}, {"\u3000", 50001}, {"\t", 3},   {" ", 1},
      {"\u3000", 1}, {"\u00A0", 40000}, {"\r\n", 2}, {" ", 70000},
  };
  std::string white_space;
  for (const auto& run : runs) {
    for (size_t i = 0; i < run.count; ++i) white_space.append(run.character);
  }
  const std::string text =
      "\u3000 a" + white_space + "b" + white_space + "\xE3" + white_space;
  std::vector<size_t> cuts;
  for (size_t at = 4099; at < text.size(); at += 4099) cuts.push_back(at);
  const std::string want(TrimSpace(text));
  ASSERT_EQ(want.size(), 1 + 2 * white_space.size() + 2);
  EXPECT_TRUE(Streamed(text, cuts) == want);
  // Each run of white space whole in a piece of its own.
  const size_t first = std::string_view("\u3000 a").size();
  const size_t second = first + white_space.size() + 1;
  EXPECT_TRUE(Streamed(text, {first, first + white_space.size(), second,
                              second + white_space.size()}) == want);
}

// What can be told apart from trailing white space is written as soon as
// its piece arrives; white space waits for what follows it.
TEST(StreamTrimmerTest, WritesEachPieceAsFarAsItIsDecided) {
  StreamTrimmer trimmer;
  TextOutput out;
  const struct {
    std::string_view piece;
    std::string_view written;  // all written so far
  } steps[] = {
      {"\n \u3000\n", ""},   // leading white space is never written
      {"\xE3", ""},          // half an ideographic space: undecided
      {"\x80\x80  a", "a"},  // which goes with the rest of the leading run
      {" b \n", "a b"},       {"\xE2\x80", "a b"},  // a U+2000 cut short
      {"\x80", "a b"},  // completed: white space, held
      {"c", "a b \n\u2000c"}, {"\n\t", "a b \n\u2000c"},
  };
  for (const auto& step : steps) {
    trimmer.Feed(step.piece, out);
    EXPECT_EQ(out.text(), step.written) << "after " << Hex(step.piece);
  }
  trimmer.End(out);
  EXPECT_EQ(out.text(), "a b \n\u2000c");
}

// A character cut short at the very end is no white space: it is written
// with the run before it.
TEST(StreamTrimmerTest, EndWritesACharacterLeftUnfinished) {
  StreamTrimmer trimmer;
  TextOutput out;
  trimmer.Feed("a \xE3\x80", out);
  EXPECT_EQ(out.text(), "a");
  trimmer.End(out);
  EXPECT_EQ(out.text(), "a \xE3\x80");
}

}  // namespace
}  // namespace commitform
