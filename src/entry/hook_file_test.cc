#include "entry/hook_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {
namespace {

TEST(TaskOfSourceTest, OnlyCommitsWithoutAMessageOfTheirOwnAsk) {
  struct Case {
    std::string_view source;
    HookTask task;
  } cases[] = {
      {"", HookTask::kAsk},
      {"template", HookTask::kAsk},
      {"commit", HookTask::kAskFromFile},
      {"message", HookTask::kLeave},
      {"merge", HookTask::kLeave},
      {"squash", HookTask::kLeave},
      {"Commit", HookTask::kLeave},
      {"something new", HookTask::kLeave},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaskOfSource(c.source), c.task) << c.source;
  }
}

constexpr std::string_view kStatus =
    "# Please enter the commit message for your changes. Lines starting\n"
    "# with '#' will be ignored, and an empty message aborts the commit.\n"
    "#\n"
    "# On branch main\n";
constexpr std::string_view kSignOff = "Signed-off-by: A <a@example.org>\n";
constexpr std::string_view kScissors =
    "# ------------------------ >8 ------------------------\n"
    "# Do not modify or remove the line above.\n"
    "diff --git a/f b/f\n"
    "+# added\n";

struct SplitCase {
  std::string name;
  std::string file;
  std::string comment;
  std::string message;
  std::string trailers;
  std::string comments;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitHookFileTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitHookFileTest, Parts) {
  const SplitCase& c = GetParam();
  HookFileParts parts = SplitHookFile(c.file, c.comment);
  EXPECT_EQ(parts.message, c.message);
  EXPECT_EQ(parts.trailers, c.trailers);
  EXPECT_EQ(parts.comments, c.comments);
}

INSTANTIATE_TEST_SUITE_P(
    GitsFiles, SplitHookFileTest,
    testing::Values(
        SplitCase{"plain", "\n" + std::string(kStatus), "#", "\n", "",
                  std::string(kStatus)},
        SplitCase{"no_edit", "", "#", "", "", ""},
        // -s: git's sign-off after two empty lines.
        SplitCase{"sign_off",
                  "\n\n" + std::string(kSignOff) + std::string(kStatus), "#",
                  "\n\n", std::string(kSignOff), std::string(kStatus)},
        SplitCase{"amend_with_trailers",
                  "fix(ui): x\n\nbody\n\n" + std::string(kSignOff) +
                      "Co-authored-by: B <b@example.org>\n\n" +
                      std::string(kStatus),
                  "#", "fix(ui): x\n\nbody\n\n",
                  std::string(kSignOff) + "Co-authored-by: B <b@example.org>\n",
                  std::string(kStatus)},
        // What reads as a trailer but starts the message, or ends a
        // paragraph of other lines, is the message's own.
        SplitCase{"first_line_like_a_trailer", "fix: x\n", "#", "fix: x\n", "",
                  ""},
        SplitCase{"paragraph_ending_like_a_trailer",
                  "fix(ui): x\n\nsee below\nNote: y\n", "#",
                  "fix(ui): x\n\nsee below\nNote: y\n", "", ""},
        SplitCase{"footer_with_space_is_no_trailer",
                  "fix(ui): x\n\nBREAKING CHANGE: y\n\nCloses fix #1\n", "#",
                  "fix(ui): x\n\nBREAKING CHANGE: y\n\nCloses fix #1\n", "",
                  ""},
        // -v: everything from the scissors line on is git's, as it is.
        SplitCase{"verbose",
                  "\n" + std::string(kStatus) + std::string(kScissors), "#",
                  "\n", "", std::string(kStatus) + std::string(kScissors)},
        // core.commentChar: only lines that start with it are comments.
        SplitCase{"other_comment_char", "x\n#123\n; status\n;\n", ";",
                  "x\n#123\n", "", "; status\n;\n"},
        SplitCase{"comment_string", "x\n//note\n// status\n", "//", "x\n", "",
                  "//note\n// status\n"},
        SplitCase{"no_final_line_feed", "msg\n# c", "#", "msg\n", "", "# c"},
        // Without an editor git adds no comments and strips none.
        SplitCase{"no_comments", "fix(ui): x\n\n#1\n", "", "fix(ui): x\n\n#1\n",
                  "", ""}),
    [](const testing::TestParamInfo<SplitCase>& info) {
      return info.param.name;
    });

TEST(HookFileTextTest, MessageThenTrailersThenComments) {
  struct Case {
    std::string_view message, trailers, comments, text;
  } cases[] = {
      {"fix(ui): x\n\n", "", "", "fix(ui): x\n\n"},
      {"fix(ui): x\n\nCloses fix #1", "", "", "fix(ui): x\n\nCloses fix #1"},
      {"fix(ui): x\n\n", "", "# c\n", "fix(ui): x\n\n# c\n"},
      {"fix(ui): x\n\nCloses fix #1", "", "# c\n",
       "fix(ui): x\n\nCloses fix #1\n\n# c\n"},
      {"fix(ui): x\n\nCloses fix #1", "S: a\n", "# c\n",
       "fix(ui): x\n\nCloses fix #1\n\nS: a\n\n# c\n"},
      {"fix(ui): x\n\n", "S: a\n", "", "fix(ui): x\n\nS: a\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HookFileText(c.message, c.trailers, c.comments), c.text)
        << c.message;
  }
}

TEST(CommentStringTest, ConfiguredOrAsGitPicks) {
  struct Case {
    std::optional<std::string_view> configured;
    std::string_view file;
    std::string_view comment;
  } cases[] = {
      {std::nullopt, "x\n; y\n", "#"},
      {"", "x\n", "#"},
      {";", "#x\n", ";"},
      {"//", "x\n", "//"},
      // auto: the character of the scissors line, else of the last line,
      // else the first that starts no line.
      {"auto",
       "#1\n; status\n; ------------------------ >8 "
       "------------------------\n+x\n",
       ";"},
      {"auto", "#1\n;2\n@ status\n@\n\n", "@"},
      {"auto", "msg\n\n# status\n", "#"},
      {"auto", "#1\nx\n", ";"},
      {"auto", "", "#"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommentString(c.configured, c.file), c.comment) << c.file;
  }
}

TEST(CommentLinesTest, LinesThatStartWithTheComment) {
  EXPECT_EQ(CommentLines("fix(ui): x\n\n#1 a\n  #2\n#3", "#"),
            (std::vector<std::string_view>{"#1 a", "#3"}));
  EXPECT_EQ(CommentLines("fix(ui): x\n\n#1\n", ";"),
            std::vector<std::string_view>{});
}

TEST(DroppedLinesNoticeTest, NamesEachLineAndTheWayToKeepThem) {
  EXPECT_EQ(DroppedLinesNotice("#", {"#12 修复", "#\"3\""}),
            "注意: 以 \"#\" 开头的行将在编辑器关闭后被 git 删除: "
            "\"#12 修复\", \"#\\\"3\\\"\"; 用 git commit --no-edit "
            "提交可保留这些行");
}

}  // namespace
}  // namespace commitform
