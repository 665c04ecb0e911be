#include "commit/index_lock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {
namespace {

class TextOutput : public Output {
 public:
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    for (std::string_view part : parts) text_.append(part);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

constexpr std::string_view kLock = "/r/.git/index.lock";
constexpr std::string_view kLockWords =
    "fatal: Unable to create '/r/.git/index.lock': File exists.\n\n"
    "Another git process seems to be running in this repository\n";

TEST(IndexLockTest, TheLockIsNamedOnlyWhole) {
  EXPECT_EQ(LockOf("/r/.git/index"), "/r/.git/index.lock");
  EXPECT_TRUE(NamesLock(kLockWords, kLock));
  // In another language git still quotes the file it could not create.
  EXPECT_TRUE(NamesLock("致命错误：无法创建 '/r/.git/index.lock'：文件已存在。",
                        kLock));
  EXPECT_FALSE(
      NamesLock("fatal: Unable to create '/r/.git/index.lock.x'", kLock));
  EXPECT_FALSE(
      NamesLock("fatal: Unable to create '/x/r/.git/index.lock'", kLock));
  EXPECT_FALSE(NamesLock("/r/.git/index.lock", kLock));
  EXPECT_FALSE(NamesLock(kLockWords, ""));
  EXPECT_TRUE(StoppedAtLock(128, kLockWords, kLock));
  EXPECT_FALSE(StoppedAtLock(1, kLockWords, kLock));
}

// The first piece git writes tells whether it stopped at the lock.
TEST(IndexLockTest, OnlyAFirstLineNamingTheLockIsHeldBack) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    bool held;
    std::string shown_before_end;
  };
  const std::vector<Case> cases = {
      {"StoppedAtTheLock", {std::string(kLockWords)}, true, ""},
      {"AHookFirst",
       {"hook: running\n", std::string(kLockWords)},
       false,
       "hook: running\n" + std::string(kLockWords)},
      {"AHookWithoutALineFeed",
       {"running tests ..."},
       false,
       "running tests ..."},
      {"TheLockLaterInTheFirstPiece",
       {"[main 1a2b] x\n" + std::string(kLockWords)},
       false,
       "[main 1a2b] x\n" + std::string(kLockWords)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextOutput terminal;
    ShownReport shown(terminal);
    LockHeldReport report(shown, std::string(kLock));
    for (const std::string& piece : c.pieces) report.Take(piece);
    EXPECT_EQ(report.HeldAtLock(), c.held);
    // Shown as it comes but for white space held back at its end.
    EXPECT_EQ(terminal.text(),
              c.shown_before_end.substr(
                  0, c.shown_before_end.find_last_not_of(" \n") + 1));
    report.Finish();
    std::string all;
    for (const std::string& piece : c.pieces) all += piece;
    TextOutput whole;
    CollectedReport collected(whole);
    collected.Take(all);
    collected.Finish();
    EXPECT_EQ(terminal.text(), whole.text());
  }
}

}  // namespace
}  // namespace commitform
