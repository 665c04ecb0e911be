#include "line_editor/line_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {
namespace {

// Every row's start, walked from the first row.
std::vector<size_t> AllStarts(const PromptedText& content, int columns) {
  std::vector<size_t> starts = {0};
  for (;;) {
    const RowWalk walk = WalkRow(content, starts.back(), 0, columns,
                                 std::string_view::npos, nullptr);
    if (walk.end == RowWalk::End::kContentEnd) return starts;
    starts.push_back(walk.at);
  }
}

// A text of narrow and wide characters, tabs and line breaks, some rows
// ending exactly at the window's edge.
std::string SampleText(std::mt19937& random, size_t characters) {
  constexpr std::string_view kPieces[] = {"a",  "bc", "中",     "\t",
                                          "\n", " ",  "e\u0301"};
  std::string text;
  for (size_t i = 0; i < characters; ++i) {
    text += kPieces[std::uniform_int_distribution<size_t>(
        0, std::size(kPieces) - 1)(random)];
  }
  return text;
}

// However the rows are kept, every start and every offset's row are those
// of a plain walk, also after changes anywhere in the text, in windows from
// one column, where a row holds a character, to a common width.
TEST(RowLayoutTest, AgreesWithAPlainWalkAfterChanges) {
  std::mt19937 random(7);
  const std::string prompt = "问题: ";
  for (int columns : {1, 2, 3, 7, 80}) {
    SCOPED_TRACE(columns);
    RowLayout layout;
    layout.Reset(columns);
    std::string text = SampleText(random, 600);
    for (int round = 0; round < 6; ++round) {
      const PromptedText content(prompt, text);
      const std::vector<size_t> want = AllStarts(content, columns);
      // Asked in an order that lays rows out a few at a time.
      for (size_t at = 0; at <= content.size(); at += 97) {
        const size_t row = layout.RowOf(content, at);
        ASSERT_LT(row, want.size());
        EXPECT_LE(want[row], at);
        EXPECT_TRUE(row + 1 == want.size() || want[row + 1] > at) << at;
      }
      ASSERT_EQ(layout.LayOutRows(content, want.size() + 1), want.size());
      EXPECT_TRUE(layout.complete());
      for (size_t row = 0; row < want.size(); ++row) {
        ASSERT_EQ(layout.start(content, row), want[row]) << "row " << row;
      }
      // A change somewhere, or right at the last row's start: the rows
      // from it on are laid out again.
      size_t at = std::uniform_int_distribution<size_t>(0, text.size())(random);
      if (round % 2 == 1 && want.back() >= prompt.size()) {
        at = want.back() - prompt.size();
      }
      text.insert(at, SampleText(random, 40));
      layout.Invalidate(prompt.size() + at);
    }
  }
}

}  // namespace
}  // namespace commitform
