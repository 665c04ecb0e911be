#include "base/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace commitform {
namespace {

constexpr char kPrefix[] = "git_commit_";

// Hands out the given numbers in turn (the last one again and again) and
// counts how often it was asked.
struct ScriptedRandom {
  explicit ScriptedRandom(std::vector<uint32_t> numbers)
      : state(std::make_shared<State>(State{std::move(numbers), 0})) {}

  RandomSource source() const {
    return [s = state]() -> std::optional<uint32_t> {
      size_t i = std::min(s->calls, s->numbers.size() - 1);
      ++s->calls;
      return s->numbers[i];
    };
  }
  size_t calls() const { return state->calls; }

  struct State {
    std::vector<uint32_t> numbers;
    size_t calls;
  };
  std::shared_ptr<State> state;
};

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  Status Create(const std::string& dir, const ScriptedRandom& random) {
    return TempFile::Create(dir, kPrefix, random.source(), &file_);
  }

  testing_util::TempDir dir_{"temp_file"};
  std::optional<TempFile> file_;
};

TEST_F(TempFileTest, PathIsDirectoryPrefixAndNumber) {
  struct {
    std::string dir_suffix;
    uint32_t number;
    std::string name;
  } cases[] = {
      {"", 42, "/git_commit_42"},
      {"/", 42, "/git_commit_42"},  // no second slash
      {"", 0, "/git_commit_0"},
      {"/", 4294967295u, "/git_commit_4294967295"},
  };
  for (const auto& c : cases) {
    ScriptedRandom random({c.number});
    Status s = Create(dir_.path() + c.dir_suffix, random);
    ASSERT_TRUE(s.ok()) << s.text();
    EXPECT_EQ(file_->path(), dir_.path() + c.name);
    EXPECT_TRUE(Exists(dir_.path() + c.name));
    EXPECT_EQ(random.calls(), 1u);
    file_.reset();
  }
}

TEST_F(TempFileTest, OwnerOnlyReadWriteAndClosedOnExec) {
  const mode_t saved_umask = umask(0);
  ScriptedRandom random({7});
  Status s = Create(dir_.path(), random);
  umask(saved_umask);
  ASSERT_TRUE(s.ok()) << s.text();

  struct stat info;
  ASSERT_EQ(stat(file_->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  int fd_flags = fcntl(file_->fd(), F_GETFD);
  ASSERT_NE(fd_flags, -1);
  EXPECT_TRUE(fd_flags & FD_CLOEXEC);
  int status_flags = fcntl(file_->fd(), F_GETFL);
  ASSERT_NE(status_flags, -1);
  EXPECT_EQ(status_flags & O_ACCMODE, O_RDWR);
}

TEST_F(TempFileTest, TakenNameDrawsANewNumber) {
  const std::string taken = dir_.path() + "/git_commit_7";
  { std::ofstream(taken) << "keep"; }
  // A dangling link is taken too, and its target must not be created.
  ASSERT_EQ(symlink("target", (dir_.path() + "/git_commit_8").c_str()), 0);
  ScriptedRandom random({7, 8, 9});
  Status s = Create(dir_.path(), random);
  ASSERT_TRUE(s.ok()) << s.text();
  EXPECT_EQ(file_->path(), dir_.path() + "/git_commit_9");
  EXPECT_EQ(random.calls(), 3u);
  EXPECT_EQ(ReadFile(taken), "keep");
  EXPECT_FALSE(Exists(dir_.path() + "/target"));
}

TEST_F(TempFileTest, GivesUpAfterTenThousandTakenNames) {
  { std::ofstream(dir_.path() + "/git_commit_5") << ""; }
  ScriptedRandom random({5});
  Status s = Create(dir_.path(), random);
  EXPECT_EQ(s.text(),
            "createtemp " + dir_.path() + "/git_commit_*: file already exists");
  EXPECT_EQ(random.calls(), 10000u);
  EXPECT_FALSE(file_.has_value());
}

TEST_F(TempFileTest, OtherFailuresEndAtOnce) {
  { std::ofstream(dir_.path() + "/plain") << ""; }
  struct {
    std::string dir;
    std::string text;
  } cases[] = {
      {dir_.path() + "/missing", "open " + dir_.path() +
                                     "/missing/git_commit_3: no such file or "
                                     "directory"},
      {dir_.path() + "/plain",
       "open " + dir_.path() + "/plain/git_commit_3: not a directory"},
  };
  for (const auto& c : cases) {
    ScriptedRandom random({3, 4});
    Status s = Create(c.dir, random);
    EXPECT_EQ(s.text(), c.text);
    EXPECT_EQ(random.calls(), 1u);
    EXPECT_FALSE(file_.has_value());
  }
}

TEST_F(TempFileTest, DestructorRemovesTheFileOnce) {
  ScriptedRandom random({11});
  ASSERT_TRUE(Create(dir_.path(), random).ok());
  const std::string path = file_->path();

  // A moved-from file leaves the file to the new owner.
  std::optional<TempFile> owner(std::move(*file_));
  file_.reset();
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(owner->path(), path);

  owner.reset();
  EXPECT_FALSE(Exists(path));
}

TEST_F(TempFileTest, WriteAllWritesExactBytes) {
  std::string data = "feat(是): x\n\nCloses fix #1";
  data.push_back('\0');
  data += "\xff\r\n";
  // A long message goes in whole as well.
  for (int i = 0; data.size() < (1u << 20); ++i) data += std::to_string(i);

  ScriptedRandom random({12});
  ASSERT_TRUE(Create(dir_.path(), random).ok());
  Status s = file_->WriteAll(data);
  ASSERT_TRUE(s.ok()) << s.text();
  std::string written = ReadFile(file_->path());
  EXPECT_EQ(written.size(), data.size());
  EXPECT_TRUE(written == data);  // not printed: a megabyte
}

TEST_F(TempFileTest, WriteFailureNamesThePath) {
  ScriptedRandom random({13});
  ASSERT_TRUE(Create(dir_.path(), random).ok());
  // A full device behind the file's descriptor makes every write fail.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  ASSERT_EQ(dup2(full, file_->fd()), file_->fd());
  close(full);
  EXPECT_EQ(file_->WriteAll("message").text(),
            "write " + file_->path() + ": no space left on device");
  // Writing nothing is not an error.
  EXPECT_TRUE(file_->WriteAll("").ok());
}

// Sets TMPDIR for one test and puts the old value back.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (value) {
      setenv("TMPDIR", value, 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~ScopedTmpdir() {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(TempDirectoryTest, TmpdirOrTmp) {
  struct {
    const char* tmpdir;  // nullptr: unset
    std::string dir;
  } cases[] = {
      {nullptr, "/tmp"},
      {"", "/tmp"},
      {"/var/spool/x", "/var/spool/x"},
      {"/var/spool/x/", "/var/spool/x/"},      // used unchanged
      {"relative/dir", "relative/dir"},        // not made absolute
      {"/does/not/exist", "/does/not/exist"},  // not checked
  };
  for (const auto& c : cases) {
    ScopedTmpdir tmpdir(c.tmpdir);
    EXPECT_EQ(TempDirectory(), c.dir)
        << "TMPDIR " << (c.tmpdir ? c.tmpdir : "unset");
  }
}

}  // namespace
}  // namespace commitform
