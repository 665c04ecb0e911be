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

TEST(ListCandidatesTest, RowsOfColumnsAsWideAsTheWidest) {
  struct Case {
    std::vector<std::string> candidates;
    ScreenSize size;
    std::string want;
  };
  const Case cases[] = {
      {{}, {80, 24}, ""},
      // The eight type names: widest 8, cells 8 + 2 apart, 8 to a row of 80.
      {{"feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"},
       {80, 24},
       "feat      fix       docs      style     refactor  perf      test"
       "      chore\r\n"},
      // At 30 columns three cells fit (8 + 2 + 8 + 2 + 8).
      {{"feat", "fix", "docs", "style", "refactor", "perf", "test", "chore"},
       {30, 24},
       "feat      fix       docs\r\n"
       "style     refactor  perf\r\n"
       "test      chore\r\n"},
      // Chinese scopes take two columns a character.
      {{"登录", "ui", "注册流程"},
       {20, 24},
       "登录      ui\r\n"
       "注册流程\r\n"},
      // Wider than the window: cut, and marked.
      {{"a-very-long-scope-name", "b"}, {10, 24}, "a-very-...\r\nb\r\n"},
      {{"登录模块超时", "b"}, {7, 24}, "登录...\r\nb\r\n"},
      {{"登录模块超时", "b"}, {6, 24}, "登...\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.columns << "x" << c.size.rows);
    EXPECT_EQ(ListCandidates(c.candidates, c.size), c.want);
  }
}

// At most four rows: where more candidates come, the last row says how
// many are not shown. A low window keeps two rows for prompt and answer.
TEST(ListCandidatesTest, AFewRowsAndHowManyMore) {
  const std::vector<std::string> many = Numbered("s", 30);  // 3 wide at most
  // 80 columns: 16 cells of 3 + 2 to a row; 30 fit in two rows.
  EXPECT_EQ(ListCandidates(many, {80, 24}).find("..."), std::string::npos);
  // 20 columns: 4 to a row, so 16 fit in four rows; 12 shown, then the rest.
  std::string listed = ListCandidates(many, {20, 24});
  EXPECT_EQ(listed,
            "s1   s2   s3   s4\r\n"
            "s5   s6   s7   s8\r\n"
            "s9   s10  s11  s12\r\n"
            "... +18\r\n");
  EXPECT_EQ(ListCandidates(many, {20, 4}),
            "s1   s2   s3   s4\r\n"
            "... +26\r\n");
  EXPECT_EQ(ListCandidates(many, {20, 2}), "... +30\r\n");
  EXPECT_EQ(ListCandidates(Numbered("s", 16), {20, 24}).find("..."),
            std::string::npos);
}

}  // namespace
}  // namespace commitform
