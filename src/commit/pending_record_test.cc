#include "commit/pending_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace commitform {
namespace {

using testing_util::TempDir;

constexpr std::string_view kHead = "0123456789abcdef0123456789abcdef01234567";

Commit Answers(std::string type, std::string scope, std::string subject,
               std::string body, std::string breaking, std::string closes) {
  Commit answers;
  answers[Field::kType] = std::move(type);
  answers[Field::kScope] = std::move(scope);
  answers[Field::kSubject] = std::move(subject);
  answers[Field::kBody] = std::move(body);
  answers[Field::kBreakingChange] = std::move(breaking);
  answers[Field::kCloses] = std::move(closes);
  return answers;
}

TEST(PendingRecordFormatTest, AnswersComeBackByteForByte) {
  const PendingRecord records[] = {
      {{std::string(kHead), false},
       Answers("fix", "登录", "修复\t超时 ", "第一行\n\n\t第二行\n\n",
               "旧接口\n已删除", "#12\n#13")},
      {{std::string(kUnbornHead), true}, Answers("", "", "", "", "", "")},
      // Text that looks like the record's own lines.
      {{std::string(64, 'f'), true},
       Answers("feat", "head x", "amend yes",
               "type 3\nabc\ncommitform-record 1\n", "\n", "closes 0")},
  };
  for (const PendingRecord& record : records) {
    const std::string bytes = EncodeRecord(record);
    EXPECT_EQ(DecodeRecord(bytes), record) << bytes;
  }
}

TEST(PendingRecordFormatTest, TheLayoutIsFixed) {
  EXPECT_EQ(EncodeRecord({{std::string(kHead), true},
                          Answers("fix", "ui", "短", "a\tb", "", "#1")}),
            "commitform-record 1\n"
            "head 0123456789abcdef0123456789abcdef01234567\n"
            "amend yes\n"
            "type 3\nfix\n"
            "scope 2\nui\n"
            "subject 3\n短\n"
            "body 3\na\tb\n"
            "breaking-change 0\n\n"
            "closes 2\n#1\n");
}

TEST(PendingRecordFormatTest, AnythingElseIsNoRecord) {
  const std::string good = EncodeRecord(
      {{std::string(kHead), false}, Answers("fix", "ui", "x", "", "", "")});
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string bytes = good;
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Empty", ""},
      {"CommitEditMsg", "fix(ui): x\n"},
      {"OtherVersion", replaced("record 1", "record 2")},
      {"ShortHead", replaced(std::string(kHead), "0123abc")},
      {"UpperCaseHead", replaced("abcdef01234567", "ABCDEF01234567")},
      {"AmendMaybe", replaced("amend no", "amend maybe")},
      {"FieldsSwapped", replaced("scope 2\nui", "xcope 2\nui")},
      {"LengthTooLong", replaced("subject 1", "subject 2")},
      {"LengthTooShort", replaced("scope 2\nui", "scope 1\nui")},
      {"LeadingZero", replaced("subject 1", "subject 01")},
      {"NegativeLength", replaced("body 0", "body -0")},
      {"Truncated", good.substr(0, good.size() - 1)},
      {"BytesAfter", good + "x"},
      {"NotUtf8", replaced("scope 2\nui", "scope 2\n\xc3\x28")},
      {"LineBreakInOneLineAnswer", replaced("scope 2\nui", "scope 2\nu\n")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeRecord(c.bytes), std::nullopt) << c.name;
  }
  EXPECT_NE(DecodeRecord(good), std::nullopt);
}

TEST(RecordCountsTest, OnlyTheSameHeadAndTheSameKind) {
  const std::string other(40, 'a');
  const std::string unborn(kUnbornHead);
  const struct {
    const char* name;
    RecordKey recorded;
    RecordKey now;
    bool counts;
  } cases[] = {
      {"Same", {std::string(kHead), false}, {std::string(kHead), false}, true},
      {"SameAmend",
       {std::string(kHead), true},
       {std::string(kHead), true},
       true},
      {"Unborn", {unborn, false}, {unborn, false}, true},
      {"HeadMoved", {std::string(kHead), false}, {other, false}, false},
      {"FirstCommitMade", {unborn, false}, {std::string(kHead), false}, false},
      {"BranchWithoutCommits",
       {std::string(kHead), false},
       {unborn, false},
       false},
      {"AmendAfterNew",
       {std::string(kHead), false},
       {std::string(kHead), true},
       false},
      {"NewAfterAmend",
       {std::string(kHead), true},
       {std::string(kHead), false},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordCounts(c.recorded, c.now), c.counts) << c.name;
  }
}

class TakeRecordTest : public testing::Test {
 protected:
  TakeRecordTest() : dir_("take_record") {}

  std::string path() const { return dir_.Path("COMMITFORM_MSG"); }
  RecordPlace place() const { return {path(), std::string(kHead)}; }
  bool Exists() const {
    struct stat info;
    return lstat(path().c_str(), &info) == 0;
  }
  void Write(const std::string& bytes) {
    std::ofstream(path(), std::ios::binary) << bytes;
  }

  TempDir dir_;
};

TEST_F(TakeRecordTest, ACountingRecordStaysUntilTheCommitIsRecorded) {
  const Commit answers = Answers("fix", "登录", "修复\t超时", "", "", "");
  ASSERT_TRUE(WriteRecord(path(), {{std::string(kHead), true}, answers}).ok());
  const RecordStart start = TakeRecord(place(), true);
  EXPECT_EQ(start.kind, RecordStart::Kind::kRestored);
  EXPECT_EQ(start.answers, answers);
  EXPECT_TRUE(Exists());
  RemoveRecord(path());
  EXPECT_FALSE(Exists());
  EXPECT_EQ(TakeRecord(place(), true).kind, RecordStart::Kind::kNone);
}

TEST_F(TakeRecordTest, AStaleOrForeignFileIsRemoved) {
  const Commit answers = Answers("fix", "ui", "x", "", "", "");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"OtherHead", EncodeRecord({{std::string(40, 'e'), true}, answers})},
      {"OtherKind", EncodeRecord({{std::string(kHead), false}, answers})},
      {"NotARecord", "fix(ui): x\n"},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    EXPECT_EQ(TakeRecord(place(), true).kind, RecordStart::Kind::kNone)
        << c.name;
    EXPECT_FALSE(Exists()) << c.name;
  }
}

TEST_F(TakeRecordTest, WhatIsNoRegularFileOrTooLargeIsLeftAlone) {
  // A FIFO with no writer: opening it must not wait.
  ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
  EXPECT_EQ(TakeRecord(place(), false).kind, RecordStart::Kind::kNone);
  EXPECT_TRUE(Exists());
  ASSERT_EQ(unlink(path().c_str()), 0);

  ASSERT_EQ(symlink("/dev/zero", path().c_str()), 0);
  EXPECT_EQ(TakeRecord(place(), false).kind, RecordStart::Kind::kNone);
  EXPECT_TRUE(Exists());
  ASSERT_EQ(unlink(path().c_str()), 0);

  ASSERT_EQ(mkdir(path().c_str(), 0700), 0);
  EXPECT_EQ(TakeRecord(place(), false).kind, RecordStart::Kind::kNone);
  EXPECT_TRUE(Exists());
  ASSERT_EQ(rmdir(path().c_str()), 0);

  // A record of the right head and kind, one byte over the bound.
  std::string big = EncodeRecord(
      {{std::string(kHead), false},
       Answers("fix", "ui", "x", std::string(kRecordMaxBytes, 'b'), "", "")});
  Write(big);
  EXPECT_EQ(TakeRecord(place(), false).kind, RecordStart::Kind::kTooLarge);
  EXPECT_TRUE(Exists());
}

TEST_F(TakeRecordTest, ARecordOverTheBoundIsNotWrittenAndTheOldOneGoes) {
  const Commit small = Answers("fix", "ui", "x", "", "", "");
  ASSERT_TRUE(WriteRecord(path(), {{std::string(kHead), false}, small}).ok());
  Commit large = small;
  large[Field::kBody] = std::string(kRecordMaxBytes, 'b');
  EXPECT_FALSE(WriteRecord(path(), {{std::string(kHead), false}, large}).ok());
  EXPECT_FALSE(Exists());
}

TEST_F(TakeRecordTest, ARecordUpToTheBoundIsRead) {
  Commit answers = Answers("fix", "ui", "x", "", "", "");
  const size_t overhead =
      EncodeRecord({{std::string(kHead), false}, answers}).size();
  // The body's length grows by one digit at this size.
  answers[Field::kBody] = std::string(kRecordMaxBytes - overhead - 6, 'b');
  const std::string bytes =
      EncodeRecord({{std::string(kHead), false}, answers});
  ASSERT_EQ(bytes.size(), kRecordMaxBytes);
  Write(bytes);
  const RecordStart start = TakeRecord(place(), false);
  EXPECT_EQ(start.kind, RecordStart::Kind::kRestored);
  EXPECT_EQ(start.answers, answers);
}

}  // namespace
}  // namespace commitform
