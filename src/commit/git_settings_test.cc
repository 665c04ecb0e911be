#include "commit/git_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commitform {
namespace {

// Added repeats these keys and values as literals, so a change here needs the same change there.
constexpr GitSetting kTwo[] = {{"commit.cleanup", "whitespace"},
                               {"i18n.commitEncoding", "UTF-8"}};

using Entries = std::vector<std::string>;

// The two settings as they are added to the list.
constexpr std::string_view kAdded =
    "'commit.cleanup=whitespace' 'i18n.commitEncoding=UTF-8'";

std::string Parameters(std::string_view value) {
  return "GIT_CONFIG_PARAMETERS=" + std::string(value);
}

TEST(WithGitSettingsTest, AddedLastWhereGitReadsThemLast) {
  struct Case {
    const char* name;
    Entries environment;
    Entries expected;
  };
  // The user's GIT_CONFIG_COUNT in each form git reads, and its entries,
  // reach git untouched: the list is read after them.
  const Entries count = {"GIT_CONFIG_KEY_0=commit.cleanup",
                         "GIT_CONFIG_VALUE_0=strip"};
  const auto with = [](Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"NoneOfTheUsers",
       {"PATH=/bin", "HOME=/h"},
       {"PATH=/bin", "HOME=/h", Parameters(kAdded)}},
      {"EmptyList",
       {Parameters(""), "PATH=/bin"},
       {Parameters(kAdded), "PATH=/bin"}},
      {"AfterTheUsersOwn",
       {"TERM=xterm", Parameters("'commit.cleanup'='strip' 'a.b'=")},
       {"TERM=xterm",
        Parameters("'commit.cleanup'='strip' 'a.b'= " + std::string(kAdded))}},
      {"AfterTrailingWhiteSpace",
       {Parameters("'a.b=c'\t ")},
       {Parameters("'a.b=c'\t  " + std::string(kAdded))}},
      {"CountWithSpace", with({"GIT_CONFIG_COUNT= 1"}, count),
       with(with({"GIT_CONFIG_COUNT= 1"}, count), {Parameters(kAdded)})},
      {"CountWithSign", with({"GIT_CONFIG_COUNT=+1"}, count),
       with(with({"GIT_CONFIG_COUNT=+1"}, count), {Parameters(kAdded)})},
      {"CountNegativeZero", with({"GIT_CONFIG_COUNT=-0"}, count),
       with(with({"GIT_CONFIG_COUNT=-0"}, count), {Parameters(kAdded)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithGitSettings(c.environment, kTwo), c.expected);
  }
}

// A quote or an exclamation mark in a setting is written outside the quotes,
// as git reads it.
TEST(WithGitSettingsTest, QuotesAsGitReads) {
  constexpr GitSetting kOdd[] = {{"a.b", "it's!"}};
  const Entries added = WithGitSettings({}, kOdd);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], Parameters("'a.b=it'\\''s'\\!''"));
  EXPECT_TRUE(GitReadsParameters(added[0].substr(added[0].find('=') + 1)));
}

// A list git refuses is left to git to refuse.
TEST(WithGitSettingsTest, ListGitCannotReadLeftAsItIs) {
  for (const char* value :
       {" 'a.b'='c'", " ", "'a.b'='c", "'a.b", "a.b=c", "'a.b'=c", "'a.b'='c'x",
        "'a.b'x", "'a.b'='c''d.e'='f'", "'a.b'='c'\\x'"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(GitReadsParameters(value));
    const Entries environment = {Parameters(value)};
    EXPECT_EQ(WithGitSettings(environment, kTwo), environment);
  }
}

TEST(GitReadsParametersTest, FormsGitWrites) {
  for (const char* value :
       {"", "'a.b=c'", "'a.b'='c'", "'a.b'=", "'a.b'= 'c.d'='e'",
        "'a.b'='it'\\''s' 'c.d=x'\\!'y'", "'a.b'='c'\t\n'd.e=f'  "}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(GitReadsParameters(value));
  }
}

TEST(WithGitSettingsTest, NoSettingsChangeNothing) {
  // An empty count is valid, so only the lack of settings leaves it as it is; otherwise it would
  // be rewritten as a number and moved to the end.
  const Entries environment = {"GIT_CONFIG_COUNT=", "GIT_CONFIG_KEY_0=a.b"};
  EXPECT_EQ(WithGitSettings(environment, {}), environment);
}

}  // namespace
}  // namespace commitform
