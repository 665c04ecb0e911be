#include "commit/report.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {
namespace {

// Keeps what is written; every write from the `fail_from`th on (counting
// from 1) fails and keeps nothing, as on a terminal that has gone away.
class TerminalOutput : public Output {
 public:
  explicit TerminalOutput(int fail_from = 0) : fail_from_(fail_from) {}
  void WriteParts(std::initializer_list<std::string_view> parts) override {
    ++writes_;
    failed_ = fail_from_ > 0 && writes_ >= fail_from_;
    if (failed_) return;
    for (std::string_view part : parts) text_.append(part);
  }
  bool LastWriteFailed() const override { return failed_; }
  const std::string& text() const { return text_; }
  int writes() const { return writes_; }

 private:
  int fail_from_;
  int writes_ = 0;
  bool failed_ = false;
  std::string text_;
};

// When git exits, the report shown as it came has left the same bytes as the
// one collected and shown whole.
TEST(ReportTest, ShownAndCollectedEndTheSame) {
  const std::vector<std::vector<std::string_view>> outputs = {
      {},
      {" \n", "\t"},
      {"\n  [main 1a2b3c4] x\n", " 1 file changed\n\n"},
      {"hook: running\n", "", "hook: done  ", "\xE3\x80", "\x80\n"},
      {"\xE3\x80", "\x80", "a \xE2", "\x80"},
  };
  for (const auto& pieces : outputs) {
    TerminalOutput terminal;
    TerminalOutput pipe;
    ShownReport shown(terminal);
    CollectedReport collected(pipe);
    for (std::string_view piece : pieces) {
      shown.Take(piece);
      collected.Take(piece);
    }
    EXPECT_EQ(pipe.text(), "") << "collected, yet shown before git's end";
    shown.Finish();
    collected.Finish();
    EXPECT_EQ(terminal.text(), pipe.text());
    EXPECT_TRUE(pipe.text().ends_with("\n"));
    EXPECT_FALSE(shown.cut());
  }
}

// When a signal ends git, what was shown stays, with a line feed of its own;
// nothing else is added, and the collected report shows nothing.
TEST(ReportTest, AbandonedWhenASignalEndsGit) {
  const struct {
    std::vector<std::string_view> pieces;
    std::string_view shown;
  } cases[] = {
      {{}, ""},
      {{"\n \n"}, ""},
      {{"partial", " output \n"}, "partial output\n"},
  };
  for (const auto& c : cases) {
    TerminalOutput terminal;
    TerminalOutput pipe;
    ShownReport shown(terminal);
    CollectedReport collected(pipe);
    for (std::string_view piece : c.pieces) {
      shown.Take(piece);
      collected.Take(piece);
    }
    shown.Abandon();
    collected.Abandon();
    EXPECT_EQ(terminal.text(), c.shown);
    EXPECT_EQ(pipe.text(), "");
  }
}

// A write that fails stops the showing: nothing more is tried, though the
// report goes on taking git's output.
TEST(ReportTest, FailedWriteStopsTheShowing) {
  for (bool exited : {true, false}) {
    TerminalOutput terminal(/*fail_from=*/2);
    ShownReport shown(terminal);
    shown.Take("one\n");
    shown.Take("two\n");  // fails
    shown.Take("three\n");
    if (exited) {
      shown.Finish();
    } else {
      shown.Abandon();
    }
    EXPECT_EQ(terminal.text(), "one");
    EXPECT_EQ(terminal.writes(), 2);
  }
}

}  // namespace
}  // namespace commitform
