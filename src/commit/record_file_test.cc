#include "commit/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace commitform {
namespace {

using testing_util::TempDir;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<uint32_t> Seven() { return 7; }

TEST(ReadRegularFileTest, KindsOfFile) {
  TempDir dir("read_regular");
  const std::string file = dir.Path("file");
  std::ofstream(file, std::ios::binary) << std::string("a\tb\0c", 5);
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.Path("link");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  const std::string zero = dir.Path("zero");
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);

  const struct {
    std::string path;
    size_t bound;
    BoundedRead::Kind kind;
    std::string bytes;
  } cases[] = {
      {file, 5, BoundedRead::Kind::kRead, std::string("a\tb\0c", 5)},
      {file, 4, BoundedRead::Kind::kTooLarge, ""},
      {dir.Path("missing"), 5, BoundedRead::Kind::kAbsent, ""},
      {fifo, 5, BoundedRead::Kind::kNotRegular, ""},
      {dir.path(), 5, BoundedRead::Kind::kNotRegular, ""},
      {link, 5, BoundedRead::Kind::kNotRegular, ""},
      {zero, 5, BoundedRead::Kind::kNotRegular, ""},
      {"/dev/null", 5, BoundedRead::Kind::kNotRegular, ""},
  };
  for (const auto& c : cases) {
    const BoundedRead read = ReadRegularFile(c.path, c.bound);
    EXPECT_EQ(read.kind, c.kind) << c.path;
    EXPECT_EQ(read.bytes, c.bytes) << c.path;
  }
}

TEST(ReadRegularFileTest, ASparseGiantIsNotRead) {
  TempDir dir("read_sparse");
  const std::string file = dir.Path("file");
  std::ofstream(file) << "";
  ASSERT_EQ(truncate(file.c_str(), off_t{1} << 30), 0);
  const BoundedRead read = ReadRegularFile(file, 1 << 20);
  EXPECT_EQ(read.kind, BoundedRead::Kind::kTooLarge);
  EXPECT_LT(read.bytes.capacity(), size_t{1} << 20);
}

TEST(ReplaceFileTest, ReplacesWholeOwnerOnlyAndLeavesNoOtherName) {
  TempDir dir("replace_file");
  const std::string path = dir.Path("record");
  std::ofstream(path) << "old and longer";
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(ReplaceFile(path, "new", Seven).ok());
  EXPECT_EQ(Read(path), "new");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ReplaceFileTest, ATakenTemporaryNameIsNeverWrittenThrough) {
  TempDir dir("replace_taken");
  const std::string path = dir.Path("record");
  // Another's file at the first name drawn: a new name is drawn.
  std::ofstream(path + ".new.7") << "someone else's";
  int draws = 0;
  const RandomSource random = [&]() -> std::optional<uint32_t> {
    return draws++ == 0 ? 7 : 8;
  };
  ASSERT_TRUE(ReplaceFile(path, "new", random).ok());
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(Read(path + ".new.7"), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(path + ".new.8"));
}

TEST(ReplaceFileTest, AFailureLeavesTheOldFile) {
  TempDir dir("replace_fail");
  // A directory cannot be renamed over with a file.
  const std::string path = dir.Path("record");
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(ReplaceFile(path, "new", Seven).ok());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".new.7"));
  // A directory that cannot be written to.
  EXPECT_FALSE(ReplaceFile(dir.Path("missing/record"), "new", Seven).ok());
}

}  // namespace
}  // namespace commitform
