#include "commit/message.h"

#include <gtest/gtest.h>

#include <string>

#include "form/commit.h"
#include "form/commit_types.h"

namespace commitform {
namespace {

struct MessageCase {
  std::string name;
  size_t type;  // index into CommitTypes
  std::string scope;
  std::string subject;
  std::string body;  // "" is absent
  std::string breaking_change;
  std::string closes;
  std::string message;
};

class GenerateCommitTest : public testing::TestWithParam<MessageCase> {};

TEST_P(GenerateCommitTest, ExactBytes) {
  const MessageCase& c = GetParam();
  const Commit commit = {std::string(CommitTypes[c.type].Name),
                         c.scope,
                         c.subject,
                         c.body,
                         c.breaking_change,
                         c.closes};
  EXPECT_EQ(GenerateCommit(commit), c.message);
}

constexpr size_t kFeat = 0, kFix = 1, kDocs = 2, kChore = 7;
constexpr const char* kAbsent = "";

// The header line, the body and the breaking change each end in two line feeds, while the closing
// part comes last and ends in none. Its prefix is added whatever the answer says: "fix #1\"
// becomes "Closes fix fix #1\".
INSTANTIATE_TEST_SUITE_P(
    Layouts, GenerateCommitTest,
    testing::Values(
        MessageCase{"NoOptionalAnswers", kDocs, "readme", "typo", kAbsent,
                    kAbsent, kAbsent, "docs(readme): typo\n\n"},
        MessageCase{"OnlyClosesHasNoFinalLineFeed", kFeat, "ui", "add button",
                    kAbsent, kAbsent, "#12",
                    "feat(ui): add button\n\nCloses fix #12"},
        MessageCase{"AllThreeOptionalAnswers", kFix, "core", "stop crash",
                    "check the pointer first", "Init now takes a config",
                    "#3, #4",
                    "fix(core): stop crash\n\n"
                    "check the pointer first\n\n"
                    "BREAKING CHANGE: Init now takes a config\n\n"
                    "Closes fix #3, #4"},
        MessageCase{"BodyWithoutCloses", kChore, "build", "bump",
                    "newer compiler", kAbsent, kAbsent,
                    "chore(build): bump\n\nnewer compiler\n\n"},
        MessageCase{"OnlyBreakingChange", kFeat, "api", "rename", kAbsent,
                    "Old() is gone", kAbsent,
                    "feat(api): rename\n\nBREAKING CHANGE: Old() is gone\n\n"},
        MessageCase{"BodyAndCloses", kFix, "io", "retry", "on EINTR", kAbsent,
                    "#9", "fix(io): retry\n\non EINTR\n\nCloses fix #9"},
        MessageCase{"AnswersAreNotInterpreted", kFeat, "%s(%d):\\n",
                    "100% done: (a\\b)", "%n %% \\t", "BREAKING CHANGE: x",
                    "fix #1\\",
                    "feat(%s(%d):\\n): 100% done: (a\\b)\n\n"
                    "%n %% \\t\n\n"
                    "BREAKING CHANGE: BREAKING CHANGE: x\n\n"
                    "Closes fix fix #1\\"},
        MessageCase{"BytesPassThroughUnchanged", kDocs, "说明", "修正\xff",
                    "a  b\r\x01", kAbsent, kAbsent,
                    "docs(说明): 修正\xff\n\na  b\r\x01\n\n"}),
    [](const testing::TestParamInfo<MessageCase>& info) {
      // GoogleTest builds the test's name from this, so row names must be unique and use only
      // letters, digits and underscores.
      return info.param.name;
    });

}  // namespace
}  // namespace commitform
