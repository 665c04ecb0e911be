#include "commit/path_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace commitform {
namespace {

constexpr char kNotFound[] =
    "exec: \"git\": executable file not found in $PATH";
constexpr char kRelative[] =
    "exec: \"git\": cannot run executable found relative to current directory";

struct CleanCase {
  std::string_view path;
  std::string_view clean;
};

class CleanPathTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanPathTest, Lexical) {
  EXPECT_EQ(CleanPath(GetParam().path), GetParam().clean)
      << "path \"" << GetParam().path << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CleanPathTest,
    testing::Values(
        CleanCase{"", "."}, CleanCase{".", "."}, CleanCase{"./", "."},
        CleanCase{"/", "/"}, CleanCase{"//", "/"}, CleanCase{"git", "git"},
        CleanCase{"./git", "git"}, CleanCase{"a//b", "a/b"},
        CleanCase{"//usr///bin//git", "/usr/bin/git"},
        CleanCase{"/usr/bin/", "/usr/bin"}, CleanCase{"a/./b/.", "a/b"},
        CleanCase{"a/b/../c", "a/c"}, CleanCase{"a/b/..", "a"},
        CleanCase{"a/..", "."}, CleanCase{"a/../..", ".."},
        // Nothing goes above the root.
        CleanCase{"/..", "/"}, CleanCase{"/../git", "/git"},
        CleanCase{"/a/../../b", "/b"},
        // Leading ".." of a relative path stay.
        CleanCase{"..", ".."}, CleanCase{"../git", "../git"},
        CleanCase{"../../a", "../../a"}, CleanCase{"a/../../b", "../b"},
        CleanCase{"../a/../b", "../b"}, CleanCase{"./../x", "../x"},
        CleanCase{"../a/..", ".."},
        // Only "." and ".." are special.
        CleanCase{".../.a/..b", ".../.a/..b"}));

// A throw-away directory tree to search.
class TempTree : public testing_util::TempDir {
 public:
  TempTree() : TempDir("path_search") {}

  void Dir(const std::string& relative) const {
    ASSERT_EQ(mkdir(Path(relative).c_str(), 0755), 0) << relative;
  }
  void File(const std::string& relative, mode_t mode) const {
    int fd = open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << relative << ": " << std::strerror(errno);
    close(fd);
    // chmod, so the file-creation mask does not narrow the mode.
    ASSERT_EQ(chmod(Path(relative).c_str(), mode), 0) << relative;
  }
  void Link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
  }
};

class FindProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.path().empty());
    for (const char* dir : {"a", "b", "empty", "real"}) tree_.Dir(dir);
    tree_.File("real/tool", 0755);
  }

  // Also checks that the kind that tells the two failures apart agrees with
  // the failure's text.
  Status Find(const std::string& search_path) {
    found_.clear();
    Status s = FindProgram("git", search_path, &found_);
    if (!s.ok()) {
      EXPECT_EQ(s.kind(), s.text() == kNotFound ? Status::Kind::kNotFound
                                                : Status::Kind::kCannotRun)
          << s.text();
    }
    return s;
  }

  TempTree tree_;
  std::string found_;
};

TEST_F(FindProgramTest, FirstQualifyingEntryIsTaken) {
  tree_.File("a/git", 0755);
  tree_.File("b/git", 0755);
  Status s =
      Find(tree_.Path("empty") + ":" + tree_.Path("b") + ":" + tree_.Path("a"));
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("b/git"));
}

TEST_F(FindProgramTest, FoundPathIsCleaned) {
  tree_.File("a/git", 0700);
  Status s = Find(tree_.path() + "//empty/../a/./");
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("a/git"));
}

TEST_F(FindProgramTest, SymlinkToExecutableIsFollowed) {
  tree_.Link("../real/tool", "a/git");
  Status s = Find(tree_.Path("a"));
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("a/git"));  // the link, not its target
}

// Each kind of "git" in the first entry is passed over, so the git of the
// second entry is taken; alone, it leaves git not found.
struct PassedOverCase {
  const char* name;
  void (*make)(const TempTree& tree);
};

class NotQualifyingTest : public FindProgramTest,
                          public testing::WithParamInterface<PassedOverCase> {};

TEST_P(NotQualifyingTest, PassedOverForALaterEntry) {
  GetParam().make(tree_);
  tree_.File("b/git", 0755);
  Status s = Find(tree_.Path("a") + ":" + tree_.Path("b"));
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("b/git"));
}

TEST_P(NotQualifyingTest, AloneIsNotFound) {
  GetParam().make(tree_);
  Status s = Find(tree_.Path("a"));
  EXPECT_EQ(s.text(), kNotFound);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotQualifyingTest,
    testing::Values(
        PassedOverCase{"Missing", [](const TempTree&) {}},
        PassedOverCase{"Directory", [](const TempTree& t) { t.Dir("a/git"); }},
        // Not executable even for root: no execute bit at all.
        PassedOverCase{"FileWithoutExecuteBits",
                       [](const TempTree& t) { t.File("a/git", 0644); }},
        PassedOverCase{"DanglingSymlink",
                       [](const TempTree& t) { t.Link("nowhere", "a/git"); }},
        PassedOverCase{"SymlinkToDirectory",
                       [](const TempTree& t) { t.Link("../real", "a/git"); }},
        PassedOverCase{"SymlinkToNonExecutable",
                       [](const TempTree& t) {
                         t.File("real/data", 0644);
                         t.Link("../real/data", "a/git");
                       }}),
    [](const testing::TestParamInfo<PassedOverCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(FindProgramTest, NoUsableEntryIsNotFound) {
  for (const std::string& search_path :
       {std::string(), tree_.Path("empty"),
        tree_.Path("missing") + ":" + tree_.Path("empty")}) {
    EXPECT_EQ(Find(search_path).text(), kNotFound)
        << "PATH \"" << search_path << "\"";
  }
}

// Runs each test inside the tree, whose top directory holds an executable git,
// as does its subdirectory "sub"; the old working directory is restored.
class RelativeEntryTest : public FindProgramTest {
 protected:
  void SetUp() override {
    FindProgramTest::SetUp();
    tree_.File("git", 0755);
    tree_.Dir("sub");
    tree_.File("sub/git", 0755);
    tree_.File("b/git", 0755);
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    saved_cwd_ = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(tree_.path().c_str()), 0);
  }
  void TearDown() override {
    if (!saved_cwd_.empty()) {
      EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    }
  }

  std::string saved_cwd_;
};

TEST_F(RelativeEntryTest, RefusedWhenItHoldsGit) {
  const std::string empty = tree_.Path("empty");
  const std::string b = tree_.Path("b");
  const std::vector<std::string> search_paths = {
      ".",
      "./",
      ":",
      ":" + b,           // leading empty entry
      empty + "::" + b,  // empty entry in the middle
      empty + ":",       // trailing empty entry
      ".:" + b,
      "sub",
      "sub/..:" + b,
      "missing:sub:" + b,  // a relative entry without git is passed over
  };
  for (const std::string& search_path : search_paths) {
    Status s = Find(search_path);
    EXPECT_EQ(s.text(), kRelative) << "PATH \"" << search_path << "\"";
  }
}

TEST_F(RelativeEntryTest, EmptyPathHasNoEntries) {
  // Not even the current directory, which holds git.
  EXPECT_EQ(Find("").text(), kNotFound);
}

TEST_F(RelativeEntryTest, AbsoluteEntryBeforeItWins) {
  Status s = Find(tree_.Path("b") + ":.:sub");
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("b/git"));
}

TEST_F(RelativeEntryTest, RelativeEntryWithoutGitIsPassedOver) {
  Status s = Find("empty:missing:" + tree_.Path("b"));
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(found_, tree_.Path("b/git"));
}

}  // namespace
}  // namespace commitform
