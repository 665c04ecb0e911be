#include "commit/message_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commit/message.h"
#include "form/commit.h"
#include "form/commit_types.h"
#include "support/commit_print.h"

namespace commitform {

namespace {

struct ParseCase {
  std::string name;
  std::string message;
  Commit answers;  // type, scope, subject, body, breaking, closes
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseMessageTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseMessageTest, Answers) {
  const ParseCase& c = GetParam();
  const Commit got = ParseMessage(c.message);
  EXPECT_EQ(got[Field::kType], c.answers[Field::kType]);
  EXPECT_EQ(got[Field::kScope], c.answers[Field::kScope]);
  EXPECT_EQ(got[Field::kSubject], c.answers[Field::kSubject]);
  EXPECT_EQ(got[Field::kBody], c.answers[Field::kBody]);
  EXPECT_EQ(got[Field::kBreakingChange], c.answers[Field::kBreakingChange]);
  EXPECT_EQ(got[Field::kCloses], c.answers[Field::kCloses]);
}

INSTANTIATE_TEST_SUITE_P(
    OwnLayout, ParseMessageTest,
    testing::Values(
        ParseCase{"NoOptionalAnswers",
                  "docs(readme): typo\n\n",
                  {"docs", "readme", "typo", "", "", ""}},
        ParseCase{"OnlyCloses",
                  "feat(ui): add button\n\nCloses fix #12",
                  {"feat", "ui", "add button", "", "", "#12"}},
        ParseCase{"AllAnswers",
                  "fix(core): stop crash\n\ncheck the pointer first\n\n"
                  "BREAKING CHANGE: Init now takes a config\n\n"
                  "Closes fix #3, #4",
                  {"fix", "core", "stop crash", "check the pointer first",
                   "Init now takes a config", "#3, #4"}},
        // git ends what it records with one line feed.
        ParseCase{"AsRecordedBodyLast",
                  "chore(build): bump\n\nnewer compiler\n",
                  {"chore", "build", "bump", "newer compiler", "", ""}},
        ParseCase{"AsRecordedBreakingChangeLast",
                  "feat(api): rename\n\nBREAKING CHANGE: Old() is gone\n",
                  {"feat", "api", "rename", "", "Old() is gone", ""}},
        ParseCase{"AsRecordedClosesLast",
                  "perf(io): batch\n\nCloses fix #9\n",
                  {"perf", "io", "batch", "", "", "#9"}},
        ParseCase{"ParagraphsKeepTheirLineBreaks",
                  "refactor(db): split\n\nline one\nline two\n\n\nthird\n\n"
                  "BREAKING CHANGE: a\nb\n\nmore of it\n\nCloses fix #1\n\n#2",
                  {"refactor", "db", "split", "line one\nline two\n\n\nthird",
                   "a\nb\n\nmore of it", "#1\n\n#2"}},
        ParseCase{
            "Chinese",
            "feat(登录): 修复登录超时问题\n\n影响注册流程。\n\n另见文档\n\n"
            "BREAKING CHANGE: 接口改名为「登录」\n\nCloses fix 第7号",
            {"feat", "登录", "修复登录超时问题", "影响注册流程。\n\n另见文档",
             "接口改名为「登录」", "第7号"}},
        // The scope ends at the first "): ", so the subject may hold one.
        ParseCase{"ParenthesesInScopeAndSubject",
                  "fix(foo(bar)): Init(): check (a) first\n\n",
                  {"fix", "foo(bar)", "Init(): check (a) first", "", "", ""}},
        ParseCase{"NothingIsInterpreted",
                  "test(%s(%d):\\n): 100% done: (a\\b)\n\n%n %% \\t\n\n"
                  "BREAKING CHANGE: BREAKING CHANGE: x\n\nCloses fix fix #1\\",
                  {"test", "%s(%d):\\n", "100% done: (a\\b)", "%n %% \\t",
                   "BREAKING CHANGE: x", "fix #1\\"}},
        ParseCase{"BytesPassThrough",
                  "style(说明): 修正\xff\n\na\tb\r\x01\n\n",
                  {"style", "说明", "修正\xff", "a\tb\r\x01", "", ""}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      return info.param.name;
    });

INSTANTIATE_TEST_SUITE_P(
    OtherLayouts, ParseMessageTest,
    testing::Values(
        ParseCase{
            "NoScope", "feat: add x\n", {"feat", "", "add x", "", "", ""}},
        // An unknown name is not dropped: the whole line is the subject.
        ParseCase{"UnknownName",
                  "build(deps): bump x\n",
                  {"", "", "build(deps): bump x", "", "", ""}},
        ParseCase{
            "NameInOtherCase", "Fix: typo", {"", "", "Fix: typo", "", "", ""}},
        ParseCase{"NameWithoutColonSpace",
                  "fix:typo",
                  {"", "", "fix:typo", "", "", ""}},
        ParseCase{"NameLongerThanAType",
                  "features: more",
                  {"", "", "features: more", "", "", ""}},
        ParseCase{"ExclamationMark",
                  "feat(api)!: drop v1",
                  {"", "", "feat(api)!: drop v1", "", "", ""}},
        ParseCase{"UnclosedScope",
                  "fix(core: broken",
                  {"", "", "fix(core: broken", "", "", ""}},
        ParseCase{"FreeFormWithBody",
                  "Merge branch 'main' of example.org:repo\n\n"
                  "* main:\n  fix: x\n",
                  {"", "", "Merge branch 'main' of example.org:repo",
                   "* main:\n  fix: x", "", ""}},
        ParseCase{"FirstParagraphOfSeveralLines",
                  "fix(a): b\ncontinued here\n\nbody\n",
                  {"fix", "a", "b", "continued here\n\nbody", "", ""}},
        ParseCase{"FootersInTheOtherOrder",
                  "fix(a): b\n\nCloses fix #1\n\nBREAKING CHANGE: c\n",
                  {"fix", "a", "b", "", "c", "#1"}},
        ParseCase{
            "ParagraphsAfterClosesStayWithIt",
            "fix(a): b\n\nCloses fix #1\n\nSigned-off-by: A <a@x.org>\n",
            {"fix", "a", "b", "", "", "#1\n\nSigned-off-by: A <a@x.org>"}},
        ParseCase{"OnlyTheFirstFooterOfAKindStartsIt",
                  "fix(a): b\n\nBREAKING CHANGE: c\n\nBREAKING CHANGE: d\n",
                  {"fix", "a", "b", "", "c\n\nBREAKING CHANGE: d", ""}},
        ParseCase{"PrefixesThatAreNotFooters",
                  "fix(a): b\n\nBREAKING CHANGE:\nc\n\nCloses #5\n\n"
                  "Breaking change: d\n\nx\nBREAKING CHANGE: e\n",
                  {"fix", "a", "b",
                   "BREAKING CHANGE:\nc\n\nCloses #5\n\nBreaking change: d\n\n"
                   "x\nBREAKING CHANGE: e",
                   "", ""}},
        // An odd run of line feeds: the blank line that starts the footer
        // shares its first line feed with the one before.
        ParseCase{"FootersAfterThreeLineFeeds",
                  "fix(a): b\n\nbody\n\n\nBREAKING CHANGE: c\n\n\n"
                  "Closes fix #1\n",
                  {"fix", "a", "b", "body", "c", "#1"}},
        ParseCase{"FooterRightAfterTheHeaderLine",
                  "fix(a): b\nBREAKING CHANGE: c\n",
                  {"fix", "a", "b", "", "c", ""}},
        ParseCase{"LeadingLineFeeds",
                  "\n\nfeat(x): y\n",
                  {"feat", "x", "y", "", "", ""}},
        ParseCase{"WhiteSpaceAroundAnswers",
                  "feat( ui ):   x  \n\n  body \u3000\n\n"
                  "BREAKING CHANGE:  c \n\nCloses fix  #1 \n",
                  {"feat", "ui", "x", "body", "c", "#1"}},
        ParseCase{"ChineseFreeForm",
                  "修复登录超时问题\n\n影响注册流程。\n",
                  {"", "", "修复登录超时问题", "影响注册流程。", "", ""}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      return info.param.name;
    });

INSTANTIATE_TEST_SUITE_P(
    EmptyParts, ParseMessageTest,
    testing::Values(
        ParseCase{"EmptyMessage", "", {}},
        ParseCase{"OnlyLineFeeds", "\n\n\n", {}},
        ParseCase{"EmptyScope", "feat(): y", {"feat", "", "y", "", "", ""}},
        // git drops the space after a header that ends in a colon.
        ParseCase{"NoSubject", "feat(x):\n", {"feat", "x", "", "", "", ""}},
        ParseCase{"NoScopeNoSubject", "fix:", {"fix", "", "", "", "", ""}},
        ParseCase{"EmptyFooters",
                  "fix(a): b\n\nBREAKING CHANGE: \n\nCloses fix ",
                  {"fix", "a", "b", "", "", ""}},
        ParseCase{"OnlyAFooterAfterAFreeFormLine",
                  "wip\n\nCloses fix #3\n",
                  {"", "", "wip", "", "", "#3"}}),
    [](const testing::TestParamInfo<ParseCase>& info) {
      return info.param.name;
    });

// What git's default clean-up of a message given with -F makes of it:
// trailing white space of each line removed, runs of blank lines merged into
// one, blank lines at both ends removed, and a line feed at the end.
std::string GitCleanUp(std::string_view message) {
  std::vector<std::string> lines;
  while (!message.empty()) {
    size_t end = message.find('\n');
    std::string line(message.substr(0, end));
    while (!line.empty() &&
           (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' ||
            line.back() == '\v' || line.back() == '\f')) {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  std::string out;
  bool blank_pending = false;
  for (const std::string& line : lines) {
    if (line.empty()) {
      blank_pending = !out.empty();
      continue;
    }
    if (blank_pending) out += '\n';
    blank_pending = false;
    out += line;
    out += '\n';
  }
  return out;
}

// Whether git's clean-up leaves an answer as it is.
bool KeptByCleanUp(const std::string& answer) {
  return GitCleanUp(answer) == answer + "\n";
}

// Every trimmed record whose scope and subject hold no line break and that
// keeps to the rules of message_parse.h comes back from its message, and from
// that message as git records it. The pieces hold what tends to break a
// parse: the footer prefixes in the wrong places, parentheses and colons,
// blank lines, Chinese, tabs and bytes that are not UTF-8.
TEST(ParseMessagePropertyTest, RecordsComeBackFromTheirMessage) {
  const std::vector<std::string> scopes = {
      "s", "登录", "a(b)", "x):y", "(", "a ) :b", "BREAKING CHANGE: x"};
  const std::vector<std::string> subjects = {"t", "Init(): 空指针", "a: b",
                                             "Closes fix 1", "\xff\t(x)"};
  // "" is absent.
  const std::vector<std::string> bodies = {
      "",
      "b",
      "one\ntwo\n\n\nthree",
      "影响注册流程。\n\n另见文档",
      "x\nBREAKING CHANGE: not a footer\nCloses fix 2",
      "(a): b\r\n\n\tc",
  };
  const std::vector<std::string> breaking_changes = {
      "", "c", "c\n\nmore\nlines", "BREAKING CHANGE: again",
      "x\n\nBREAKING CHANGE: y"};
  const std::vector<std::string> closes = {"", "#1", "#1\n\nCloses fix #2",
                                           "第3号\nCloses fix 4"};

  int checked = 0;
  for (const CommitType& type : CommitTypes) {
    for (const std::string& scope : scopes) {
      for (const std::string& subject : subjects) {
        for (const auto& body : bodies) {
          for (const auto& breaking : breaking_changes) {
            for (const auto& closed : closes) {
              const Commit want{std::string(type.Name),
                                scope,
                                subject,
                                body,
                                breaking,
                                closed};
              const std::string message = GenerateCommit(want);
              ASSERT_EQ(ParseMessage(message), want) << message;
              const std::vector<std::string> answers = {scope, subject, body,
                                                        breaking, closed};
              if (std::all_of(answers.begin(), answers.end(), [](auto& a) {
                    return a.empty() || KeptByCleanUp(a);
                  })) {
                ASSERT_EQ(ParseMessage(GitCleanUp(message)), want) << message;
                ++checked;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The answers a run's questions give come back from the message laid out
// from them, each in its own field.
TEST(ParseMessagePropertyTest, AnswersComeBackThroughTheMessage) {
  const Commit cases[] = {
      {"feat", "ui", "add", "", "", ""},
      {"fix", "登录", "修复超时", "正文", "", "#1"},
      {"docs", "s", "t", "", "接口改名", ""},
      {"chore", "build", "bump", "", "", "#2"},
      {"perf", "io", "批量", "b", "c", "d"},
  };
  for (const Commit& answers : cases) {
    SCOPED_TRACE(testing::PrintToString(answers));
    EXPECT_EQ(ParseMessage(GenerateCommit(answers)), answers);
  }
}

// A record outside the rules of message_parse.h: its message is also that of
// another record, and that is the one read back.
TEST(ParseMessagePropertyTest, AmbiguousRecordsReadAsTheirTwin) {
  const Commit with_body{"feat", "s", "t", "a\n\nBREAKING CHANGE: b", "", ""};
  const Commit with_footer{"feat", "s", "t", "a", "b", ""};
  ASSERT_EQ(GenerateCommit(with_body), GenerateCommit(with_footer));
  EXPECT_EQ(ParseMessage(GenerateCommit(with_body)), with_footer);
}

}  // namespace
}  // namespace commitform
