#include "form/commit.h"

#include <gtest/gtest.h>

#include <string>

namespace commitform {
namespace {

// Each field reaches its own answer, the member named for it.
TEST(CommitTest, EachFieldIsItsNamedAnswer) {
  Commit commit;
  for (Field field : kFields) {
    commit[field] = std::to_string(static_cast<int>(field));
  }
  EXPECT_EQ(commit, (Commit{"0", "1", "2", "3", "4", "5"}));
  const Commit& read = commit;
  EXPECT_EQ(&read[Field::kCloses], &commit.Closes);
}

TEST(CommitTest, TypeEntryIsTheMenusEntryOfThatName) {
  Commit commit;
  commit.Type = "refactor";
  EXPECT_EQ(commit.TypeEntry(), &CommitTypes[4]);
  for (const char* name : {"", "Refactor", "5", " fix"}) {
    commit.Type = name;
    EXPECT_EQ(commit.TypeEntry(), nullptr) << name;
  }
}

}  // namespace
}  // namespace commitform
