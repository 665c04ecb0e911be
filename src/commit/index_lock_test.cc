#include "commit/index_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_output.h"

namespace commitform {
namespace {

using testing_util::TextOutput;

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

// Runs that write `words` and end with `exit_status`, one after the other;
// the last is repeated.
struct Attempt {
  std::string words;
  int exit_status;
};

TEST(IndexLockTest, ACommitIsTriedAgainOnlyWhereGitStoppedAtTheLock) {
  const Attempt locked = {std::string(kLockWords), 128};
  struct Case {
    std::string name;
    std::vector<Attempt> attempts;
    size_t runs;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"LockedTwiceThenRecorded",
       {locked, locked, {"[main 1a2b] x\n", 0}},
       3,
       "[main 1a2b] x\n"},
      {"AHookRanFirst",
       {{"hook ran\n" + std::string(kLockWords), 128}, {"recorded\n", 0}},
       1,
       "hook ran\n" + std::string(kLockWords)},
      {"AnotherStatus",
       {{std::string(kLockWords), 1}},
       1,
       std::string(kLockWords)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextOutput terminal;
    ShownReport shown(terminal);
    size_t runs = 0;
    ProcessResult result =
        RunWhileLocked(std::string(kLock), shown, [&](Report& report) {
          const Attempt& a = c.attempts[std::min(runs, c.attempts.size() - 1)];
          ++runs;
          report.Take(a.words);
          ProcessResult r;
          r.exit_status = a.exit_status;
          return r;
        });
    shown.Finish();
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(result.exit_status, c.attempts[c.runs - 1].exit_status);
    EXPECT_EQ(terminal.text(), c.shown);
  }
}

TEST(IndexLockTest, ALockThatStaysIsShownOnceThePatienceIsOver) {
  TextOutput terminal;
  ShownReport shown(terminal);
  size_t runs = 0;
  const auto start = std::chrono::steady_clock::now();
  ProcessResult result =
      RunWhileLocked(std::string(kLock), shown, [&](Report& report) {
        ++runs;
        report.Take(kLockWords);
        ProcessResult r;
        r.exit_status = 128;
        return r;
      });
  shown.Finish();
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockPatience);
  EXPECT_EQ(result.exit_status, 128);
  EXPECT_EQ(terminal.text(), kLockWords);
  // Tried again now and then, not in a tight loop.
  EXPECT_GT(runs, 2u);
  EXPECT_LE(runs, 1 + kLockPatience / kLockPoll);
}

}  // namespace
}  // namespace commitform
