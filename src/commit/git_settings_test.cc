/*
 * Checks WithGitSettings by comparing whole entry lists, so the order of the result counts as well
 * as its content. A table of environments runs against the same two settings, with expected lists
 * built by joining the entries that survive to those Added spells out. A separate test covers an
 * empty list of settings.
 */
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

// The two settings added as numbers `first` and `first` + 1.
Entries Added(int first) {
  const std::string a = std::to_string(first);
  const std::string b = std::to_string(first + 1);
  // The count is a total: for `first` 10 it is 12, with pairs 10 and 11. It comes before the pairs
  // because WithGitSettings appends it first.
  return {"GIT_CONFIG_COUNT=" + std::to_string(first + 2),
          "GIT_CONFIG_KEY_" + a + "=commit.cleanup",
          "GIT_CONFIG_VALUE_" + a + "=whitespace",
          "GIT_CONFIG_KEY_" + b + "=i18n.commitEncoding",
          "GIT_CONFIG_VALUE_" + b + "=UTF-8"};
}

// `a` is taken by value, so user_two can be joined into several cases unchanged.
Entries Join(Entries a, const Entries& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(WithGitSettingsTest, AddsAfterTheUsersOwn) {
  struct Case {
    const char* name;
    Entries environment;
    Entries expected;
  };
  // The value "x=y" holds a second '=', while a name ends at the first. With a count of 10,
  // GIT_CONFIG_KEY_1 must survive the adding of GIT_CONFIG_KEY_10, which holds only if names are
  // compared whole.
  const Entries user_two = {"GIT_CONFIG_KEY_0=user.name",
                            "GIT_CONFIG_VALUE_0=A", "GIT_CONFIG_KEY_1=a.b",
                            "GIT_CONFIG_VALUE_1=x=y"};
  const Case cases[] = {
      {"NoneOfTheUsers",
       {"PATH=/bin", "HOME=/h"},
       Join({"PATH=/bin", "HOME=/h"}, Added(0))},
      {"EmptyCountIsNone",
       {"GIT_CONFIG_COUNT=", "PATH=/bin"},
       Join({"PATH=/bin"}, Added(0))},
      {"UsersKeepTheirNumbers", Join({"GIT_CONFIG_COUNT=2"}, user_two),
       Join(user_two, Added(2))},
      // Entries past the user's count are not read by git; left in place
      // they would be found before the added ones.
      {"StaleEntriesReplaced",
       {"GIT_CONFIG_KEY_0=commit.cleanup", "GIT_CONFIG_VALUE_0=strip",
        "GIT_CONFIG_KEY_1=x.y", "TERM=xterm"},
       Join({"TERM=xterm"}, Added(0))},
      {"CountTen", Join({"GIT_CONFIG_COUNT=10"}, user_two),
       Join(user_two, Added(10))},
      {"BogusCountLeftToGit",
       {"GIT_CONFIG_COUNT=two", "PATH=/bin"},
       {"GIT_CONFIG_COUNT=two", "PATH=/bin"}},
      {"NegativeCountLeftToGit",
       {"GIT_CONFIG_COUNT=-1"},
       {"GIT_CONFIG_COUNT=-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithGitSettings(c.environment, kTwo), c.expected);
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
