#include "questionnaire/type_answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "form/commit_types.h"

namespace commitform {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(ParseDecimalIntegerTest, AcceptsSignedDigitsWithLeadingZeros) {
  struct Case {
    std::string_view text;
    int64_t want;
  };
  // The cases hold only views, so these strings need names that outlive the loop. A hundred zeros
  // leave the accumulator at 0, which shows that the value limits a number, not its length.
  const std::string hundred_zeros(100, '0');
  const std::string long_seven = hundred_zeros + "7";
  const std::string long_minus_seven = "-" + hundred_zeros + "7";
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"000", 0},
      {"3", 3},
      {"+3", 3},
      {"-1", -1},
      {"03", 3},
      {"+03", 3},
      {"-07", -7},
      {"0000000000000000003", 3},  // eighteen zeros
      {long_seven, 7},
      {long_minus_seven, -7},
      {"42", 42},
      {"9223372036854775807", kMax},
      {"+9223372036854775807", kMax},
      {"0009223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"-0009223372036854775808", kMin},
      {"-9223372036854775807", kMin + 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimalInteger(c.text), std::optional<int64_t>(c.want))
        << "text: " << c.text;
  }
}

TEST(ParseDecimalIntegerTest, RejectsEverythingElse) {
  // The two texts with a NUL give their length, because a view made from a plain literal stops at
  // the first NUL and "3\0" would pass as "3". The second is split since "\03" would be read as
  // one octal escape.
  constexpr std::string_view kRejected[] = {
      "",
      "+",
      "-",
      "++1",
      "--1",
      "+-1",
      "-+1",
      "1+",
      " 1",
      "1 ",
      "1 0",
      "1_0",
      "1,0",
      "3.0",
      ".3",
      "1e3",
      "0x3",
      "0b1",
      "a1",
      "1a",
      "３",  // full-width digit three
      "٣",   // Arabic-Indic digit three
      std::string_view("3\0", 2),
      std::string_view("\0"
                       "3",
                       2),
      // One past either end of the signed 64-bit range, and beyond.
      "9223372036854775808",
      "+9223372036854775808",
      "-9223372036854775809",
      "00009223372036854775808",
      "9223372036854775810",
      "18446744073709551615",
      "18446744073709551619",   // 2^64 + 3
      "-18446744073709551613",  // -(2^64 - 3)
      "99999999999999999999999999999999999999",
  };
  for (std::string_view text : kRejected) {
    EXPECT_EQ(ParseDecimalInteger(text), std::nullopt)
        << "text: " << std::string(text);
  }
}

TEST(FindCommitTypeTest, NumbersOneToEightPickTheirEntry) {
  const std::string_view names[] = {"feat",     "fix",  "docs", "style",
                                    "refactor", "perf", "test", "chore"};
  for (size_t i = 0; i < 8; ++i) {
    const std::string number = std::to_string(i + 1);
    const CommitType* by_number = FindCommitType(number);
    // Stops the test on null, as the name is read through this pointer below.
    ASSERT_NE(by_number, nullptr) << number;
    // The very entry of the table, not a copy.
    EXPECT_EQ(by_number, &CommitTypes[i]) << number;
    EXPECT_EQ(by_number->Name, names[i]) << number;
    // And the entry's own name picks it as well.
    EXPECT_EQ(FindCommitType(names[i]), &CommitTypes[i]) << names[i];
  }
}

TEST(FindCommitTypeTest, AnyDecimalFormOfANumberPicksTheEntry) {
  constexpr std::string_view kDocs[] = {
      "3", "+3", "03", "+03", "0000000000000000003", "+000000000000000000003",
  };
  for (std::string_view answer : kDocs) {
    EXPECT_EQ(FindCommitType(answer), &CommitTypes[2]) << answer;
  }
  // A leading zero does not mean octal, where 8 would be no digit: "08" is 8 and picks index 7.
  EXPECT_EQ(FindCommitType("08"), &CommitTypes[7]);
  EXPECT_EQ(FindCommitType("+1"), &CommitTypes[0]);
}

TEST(FindCommitTypeTest, RejectsAnswersThatPickNothing) {
  // Numbers outside the menu, such as "9" or "-3", parse well and then go on to the name lookup,
  // so null here needs both steps to fail. The length 5 keeps the NUL after "feat"; without it the
  // text would be a valid name.
  constexpr std::string_view kRejected[] = {
      // Numbers outside the menu and text that is no decimal integer.
      "0",
      "-0",
      "+0",
      "9",
      "10",
      "-1",
      "-3",
      "3.0",
      "0x3",
      "1_0",
      "３",
      "3 3",
      "18446744073709551619",   // wraps to 3 in unsigned 64-bit arithmetic
      "-18446744073709551613",  // likewise
      "9223372036854775808",
      // Names must match byte for byte.
      "Feat",
      "FEAT",
      "feat:",
      "fea",
      "feature",
      "fixes",
      "[1]",
      "1] feat",
      "新的功能",
      std::string_view("feat\0", 5),
      "",
  };
  for (std::string_view answer : kRejected) {
    EXPECT_EQ(FindCommitType(answer), nullptr) << std::string(answer);
  }
}

}  // namespace
}  // namespace commitform
