#include "line_editor/candidate_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commitform {
namespace {

std::vector<std::string> Numbered(std::string_view stem, int count) {
  std::vector<std::string> all;
  for (int i = 1; i <= count; ++i)
    all.push_back(std::string(stem) + std::to_string(i));
  return all;
}

const std::vector<std::string> kTypes = {"feat",     "fix",  "docs", "style",
                                         "refactor", "perf", "test", "chore"};

TEST(ListCandidatesTest, ColumnsEachAsWideAsItsWidestEntry) {
  const std::string long_scope(42, 'x');
  struct Case {
    std::vector<std::string> candidates;
    ScreenSize size;
    std::string want;
  };
  const Case cases[] = {
      {{}, {80, 24}, ""},
      {kTypes,
       {80, 24},
       "feat  fix  docs  style  refactor  perf  test  chore\r\n"},
      // At 30 columns four columns fit: 8 + 4 + 4 + 5 and the gaps.
      {kTypes,
       {30, 24},
       "feat      fix   docs  style\r\n"
       "refactor  perf  test  chore\r\n"},
      // Chinese scopes take two columns a character.
      {{"登录", "ui", "注册流程", "a"},
       {20, 24},
       "登录  ui  注册流程\r\n"
       "a\r\n"},
      // One wide entry widens its column only.
      {{"a", "bb", long_scope, "c", "d", "e"},
       {50, 24},
       "a  bb  " + long_scope + "\r\nc  d   e\r\n"},
      // Wider than the window: cut, and marked, never inside a character.
      {{"a-very-long-scope-name", "b"}, {10, 24}, "a-very-...\r\nb\r\n"},
      {{"登录模块超时", "b"}, {7, 24}, "登录...\r\nb\r\n"},
      {{"登录模块超时", "b"}, {6, 24}, "登...\r\nb\r\n"},
      // A family joined by ZWJ is one character, cut whole.
      {{"ab\U0001F468\u200D\U0001F469\u200D\U0001F467", "b"},
       {7, 24},
       "ab...\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.columns << "x" << c.size.rows);
    EXPECT_EQ(ListCandidates(c.candidates, std::nullopt, c.size), c.want);
  }
}

// Up to half the window's height, at least four rows: where more candidates
// come, the last row says how many are not shown. A low window keeps two
// rows for prompt and answer.
TEST(ListCandidatesTest, HalfTheWindowAndHowManyMore) {
  const std::vector<std::string> many = Numbered("s", 30);  // 3 wide at most
  struct Case {
    ScreenSize size;
    std::string want;  // the last row
    int rows;
  };
  // 20 columns: 4 to a row, 30 in 8 rows.
  const Case cases[] = {
      {{80, 24},
       "s17  s18  s19  s20  s21  s22  s23  s24  s25  s26  s27  "
       "s28  s29  s30\r\n",
       2},
      {{20, 24}, "s29  s30\r\n", 8},
      {{20, 16}, "s29  s30\r\n", 8},
      {{20, 14}, "... +6\r\n", 7},
      {{20, 8}, "... +18\r\n", 4},
      {{20, 4}, "... +25\r\n", 2},  // one row of 2-column entries
      {{20, 2}, "... +30\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.columns << "x" << c.size.rows);
    const std::string listed = ListCandidates(many, std::nullopt, c.size);
    int rows = 0;
    for (size_t at = 0; (at = listed.find("\r\n", at)) != std::string::npos;
         at += 2) {
      ++rows;
    }
    EXPECT_EQ(rows, c.rows);
    const size_t last_row = listed.rfind("\r\n", listed.size() - 3);
    EXPECT_EQ(listed.substr(last_row == std::string::npos ? 0 : last_row + 2),
              c.want);
  }
  // Each column as wide as its own entries: s1, s5 and s9 take two.
  EXPECT_EQ(ListCandidates(many, std::nullopt, {20, 8}),
            "s1  s2   s3   s4\r\n"
            "s5  s6   s7   s8\r\n"
            "s9  s10  s11  s12\r\n"
            "... +18\r\n");
}

TEST(ListCandidatesTest, MarksTheCandidateInTheAnswer) {
  EXPECT_EQ(ListCandidates(kTypes, 1, {30, 24}),
            "feat      \x1b[7mfix\x1b[27m   docs  style\r\n"
            "refactor  perf  test  chore\r\n");
  EXPECT_EQ(ListCandidates(kTypes, 7, {30, 24}),
            "feat      fix   docs  style\r\n"
            "refactor  perf  test  \x1b[7mchore\x1b[27m\r\n");
}

}  // namespace
}  // namespace commitform
