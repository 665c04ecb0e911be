#include "line_editor/external_edit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace commitform {
namespace {

using testing_util::TempDir;

// What an editor saved, and what the answer takes from it.
TEST(AnswerFromEditorTest, TakesTheTextLessItsLastLineBreak) {
  struct Case {
    bool paragraph;
    std::string_view saved;
    std::string_view text;
    bool cut;
  };
  const Case kCases[] = {
      {true, "第一行\tx\n第二行\n", "第一行\tx\n第二行", false},
      {true, "a\n\n", "a\n", false},
      {true, "a\r\n", "a", false},
      {true, "a", "a", false},
      {true, "", "", false},
      {false, "修复\t超时\n第二行\n", "修复\t超时", true},
      {false, "修复\n", "修复", false},
      {false, "修复", "修复", false},
      // Only line breaks after the first line: nothing was left out.
      {false, "修复\n\n", "修复", false},
      {false, "修复\r\n\r\n", "修复", false},
      {false, "修复\r\nmore", "修复", true},
      {false, "\nmore\n", "", true},
      {false, "a\n \n", "a", true},
  };
  for (const Case& c : kCases) {
    const EditedAnswer answer = AnswerFromEditor(c.saved, c.paragraph);
    EXPECT_EQ(answer.text, c.text) << c.saved;
    EXPECT_EQ(answer.cut, c.cut) << c.saved;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* found = getenv("TMPDIR");
    if (found != nullptr) old_tmpdir_ = found;
    std::filesystem::create_directory(tmp_);
    setenv("TMPDIR", tmp_.c_str(), 1);
    sigemptyset(&mask_);
  }
  void TearDown() override {
    if (old_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // An editor script that records its arguments, the mode of the file it
  // is given (its last argument, $file) and what the file holds, runs
  // `then` and exits with its status.
  std::string Editor(std::string_view then) {
    const std::string path = dir_.Path("editor" + std::to_string(++editors_));
    std::ofstream(path) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$@\" > '" << dir_.Path("args")
                        << "'\n"
                        << "for file; do :; done\n"
                        << "stat -c %a \"$file\" > '" << dir_.Path("mode")
                        << "'\n"
                        << "cat \"$file\" > '" << dir_.Path("found") << "'\n"
                        << then << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  // The files left in the temporary directory.
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir_{"external_edit_test"};
  const std::string tmp_ = dir_.Path("tmp");
  std::optional<std::string> old_tmpdir_;
  sigset_t mask_;
  int editors_ = 0;
};

TEST_F(RunEditorTest, GivesBackWhatTheEditorSaved) {
  const std::string editor =
      Editor("printf '新的\\t说明\\n第二行\\n' > \"$file\"");
  // The command is the shell's to split, as git's is.
  const EditorRun run = RunEditor(editor + " --wait", "旧的\n说明", mask_);
  ASSERT_TRUE(run.saved.has_value()) << run.failure;
  EXPECT_EQ(*run.saved, "新的\t说明\n第二行\n");
  EXPECT_EQ(run.failure, "");
  const std::vector<std::string> args = Lines(ReadFile(dir_.Path("args")));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "--wait");
  const std::filesystem::path file = args[1];
  EXPECT_EQ(file.parent_path(), tmp_);
  EXPECT_TRUE(file.filename().string().starts_with("commitform_answer_"));
  EXPECT_EQ(ReadFile(dir_.Path("mode")), "600\n");
  EXPECT_EQ(ReadFile(dir_.Path("found")), "旧的\n说明\n");
  EXPECT_EQ(Left(), std::vector<std::string>());
}

TEST_F(RunEditorTest, AnEmptyAnswerIsAnEmptyFile) {
  const EditorRun run = RunEditor(Editor("exit 0"), "", mask_);
  ASSERT_TRUE(run.saved.has_value()) << run.failure;
  EXPECT_EQ(*run.saved, "");
  EXPECT_EQ(ReadFile(dir_.Path("found")), "");
}

// An editor that fails, is not there, or loses the file leaves the answer
// as it was and says so; the file is gone however it went.
TEST_F(RunEditorTest, SaysWhyNothingCameBack) {
  struct Case {
    std::string command;
    std::string failure;
  };
  const Case kCases[] = {
      {Editor("printf 'x\\n' > \"$file\"; exit 3"),
       "编辑器退出状态为 3, 回答未改变"},
      {"kill -TERM $$; :", "编辑器被信号 15 终止, 回答未改变"},
      {dir_.Path("no-such-editor"), std::string(kNoEditorText)},
      {Editor("rm \"$file\""), ""},
  };
  for (const Case& c : kCases) {
    const EditorRun run = RunEditor(c.command, "旧的", mask_);
    EXPECT_FALSE(run.saved.has_value()) << c.command;
    if (c.failure.empty()) {
      EXPECT_TRUE(run.failure.starts_with("编辑器的文件无法使用 (open " + tmp_ +
                                          "/commitform_answer_"))
          << run.failure;
    } else {
      EXPECT_EQ(run.failure, c.failure) << c.command;
    }
    EXPECT_EQ(Left(), std::vector<std::string>()) << c.command;
  }
}

TEST_F(RunEditorTest, AFileThatCannotBeMadeStartsNoEditor) {
  setenv("TMPDIR", dir_.Path("missing").c_str(), 1);
  const EditorRun run = RunEditor(Editor("exit 0"), "旧的", mask_);
  EXPECT_FALSE(run.saved.has_value());
  EXPECT_TRUE(run.failure.starts_with("编辑器的文件无法使用 (open " +
                                      dir_.Path("missing") +
                                      "/commitform_answer_"))
      << run.failure;
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("args")));
}

struct sigaction ActionOf(int signal_number) {
  struct sigaction action;
  sigaction(signal_number, nullptr, &action);
  return action;
}

volatile sig_atomic_t noted = 0;
void Note(int) { noted = noted + 1; }

// Interrupt and quit sent to the job reach the editor, at their default
// action, and not this process, which has them back as they were after.
TEST_F(RunEditorTest, LeavesInterruptAndQuitToTheEditor) {
  struct sigaction note = {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  struct sigaction old_int, old_quit;
  sigaction(SIGINT, &note, &old_int);
  sigaction(SIGQUIT, &note, &old_quit);
  // Sent to this process and then to the editor's shell itself, which ends
  // by it only where it has its default action.
  for (const auto& [signal_name, number] :
       {std::pair{"INT", SIGINT}, std::pair{"QUIT", SIGQUIT}}) {
    const std::string command = std::string("ulimit -c 0; kill -") +
                                signal_name + " $PPID; kill -" + signal_name +
                                " $$; :";
    const EditorRun run = RunEditor(command, "x", mask_);
    EXPECT_EQ(run.failure,
              "编辑器被信号 " + std::to_string(number) + " 终止, 回答未改变");
    EXPECT_EQ(noted, 0) << signal_name;
    EXPECT_EQ(ActionOf(number).sa_handler, Note) << signal_name;
  }
  // Found ignored, they stay so for the editor.
  signal(SIGINT, SIG_IGN);
  const EditorRun run = RunEditor("kill -INT $$; :", "x", mask_);
  EXPECT_TRUE(run.saved.has_value()) << run.failure;
  EXPECT_EQ(ActionOf(SIGINT).sa_handler, SIG_IGN);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
}

// A signal that ends the process while the editor runs removes the file
// first.
TEST_F(RunEditorTest, RemovesTheFileWhenASignalEndsTheProcess) {
  // The editor is the shell's own command here, so that $PPID is the
  // process that runs it.
  const std::string editor =
      "cat \"$1\" > '" + dir_.Path("found") + "'; kill -TERM $PPID; :";
  EXPECT_EXIT(
      {
        signal(SIGTERM, SIG_DFL);
        (void)RunEditor(editor, "x", mask_);
        exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Left(), std::vector<std::string>());
  // The editor saw the file.
  EXPECT_EQ(ReadFile(dir_.Path("found")), "x\n");
}

}  // namespace
}  // namespace commitform
