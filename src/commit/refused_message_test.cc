#include "commit/refused_message.h"

#include <gtest/gtest.h>

#include <string>

namespace commitform {
namespace {

TEST(CleanUpWhiteSpaceTest, AsGitCleansAMessage) {
  struct Case {
    std::string message;
    std::string clean;
  };
  // Input without text gives an empty string, not a lone line feed. In "a\n\n\n\nb\n \n\t\nc" the
  // three empty lines and the two lines of white space each shrink to one empty line, and the last
  // line gains its line feed.
  const Case cases[] = {
      {"", ""},
      {"\n \n\t\n", ""},
      {"feat(x): y", "feat(x): y\n"},
      {"feat(x): y\n\n", "feat(x): y\n"},
      {"\n\nfeat(x): y \t\r\n", "feat(x): y\n"},
      {"a\n\n\n\nb\n \n\t\nc", "a\n\nb\n\nc\n"},
      {"  indented\n", "  indented\n"},
      {"a  b\nc", "a  b\nc\n"},
      {"# kept\n;kept", "# kept\n;kept\n"},
      // Only git's white space: a form feed or an ideographic space stays.
      {"a\f\nb\xe3\x80\x80\n", "a\f\nb\xe3\x80\x80\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanUpWhiteSpace(c.message), c.clean) << c.message;
  }
}

TEST(IsRefusedCommitTest, OnlyARefusedMessageOfThisLayout) {
  const std::string head = "feat(ui): old\n";
  const std::string own =
      "fix(登录): 超时\n\n正文\n第二行\n\nBREAKING CHANGE: 改名\n\n"
      "Closes fix #7\n";
  struct Case {
    const char* name;
    std::string record;
    std::string head;
    bool newer;
    bool counts;
  };
  const Case cases[] = {
      {"Refused", own, head, true, true},
      {"RefusedAsLaidOut", "docs(readme): typo\n\n", head, true, true},
      {"BeforeTheFirstCommit", own, "", true, true},
      {"OlderThanHead", own, head, false, false},
      {"HeadsOwnMessage", own, own, true, false},
      {"HeadsMessageCleanedOtherwise", "fix(a): b  \n\n\n", "fix(a): b\n", true,
       false},
      {"EditorTemplate",
       "\n# Please enter the commit message for your changes. Lines starting\n"
       "# with '#' will be ignored.\n#\n# On branch main\n",
       head, true, false},
      // An amend made in an editor: git recorded the message without its
      // comment lines.
      {"HeadsMessageWithTheEditorsComments",
       own + "\n# Please enter the commit message for your changes.\n#\n", own,
       true, false},
      {"AnotherLayout", "Update the guide\n\nIt said the wrong port.\n", head,
       true, false},
      {"UnknownType", "build(deps): bump x\n", head, true, false},
      {"NoScope", "feat: add x\n", head, true, false},
      {"Empty", "", head, true, false},
      // "fix(编码): 中文标题" as git keeps it in a repository whose messages
      // are in GBK.
      {"AnotherEncoding",
       "fix(\xb1\xe0\xc2\xeb): \xd6\xd0\xce\xc4\xb1\xea\xcc\xe2\n", head, true,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRefusedCommit(c.record, c.head, c.newer), c.counts) << c.name;
  }
}

}  // namespace
}  // namespace commitform
