#include "entry/hook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "base/output.h"
#include "base/scoped_fd.h"
#include "base/status.h"
#include "base/system_call.h"
#include "base/whole_file.h"
#include "commit/git_read.h"
#include "commit/git_runner.h"
#include "commit/message.h"
#include "commit/message_parse.h"
#include "commit/pending_record.h"
#include "entry/hook_file.h"
#include "entry/recent_scopes.h"
#include "form/commit.h"
#include "questionnaire/questions.h"

namespace commitform {
namespace {

// Replaces the file's content. A write that fails ends the hook with a
// failure, and git then makes no commit of what is left.
Status WriteWholeFile(const std::string& path, std::string_view text) {
  ScopedFd fd(open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (fd.get() < 0) return Status::FromErrno("open", path, errno);
  while (!text.empty()) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return write(fd.get(), text.data(), text.size()); });
    if (n < 0) return Status::FromErrno("write", path, errno);
    text.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

// git tells its hook whether an editor follows: GIT_EDITOR is ":" when not.
bool EditorFollows() {
  const char* editor = std::getenv("GIT_EDITOR");
  return editor == nullptr || std::string_view(editor) != ":";
}

}  // namespace

int RunHook(std::span<const std::string_view> operands, bool* asking) {
  const std::string path(operands[0]);
  const std::string_view source = operands.size() > 1 ? operands[1] : "";
  const HookTask task = TaskOfSource(source);
  if (task == HookTask::kLeave) return 0;
  // Where there is no terminal to ask on, the commit goes on as if there
  // were no hook.
  ScopedFd tty(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (tty.get() < 0) return 0;
  TerminalConsole terminal(tty.get());
  Console console = terminal.console();
  // Keys typed from here on are kept for the questions, as in a run at a
  // terminal.
  console.in.HoldTerminal();

  std::string file;
  if (Status read = ReadWholeFile(path, &file); !read.ok()) {
    console.out.WriteParts({read.text(), "\n"});
    return kExitOwnFailure;
  }
  const bool editor = EditorFollows();
  // Where no editor follows, git put no comment lines in and strips none.
  const std::string comment =
      editor ? CommentString(ReadCommentChar(ProcessGit()), file) : "";
  HookFileParts parts = SplitHookFile(file, comment);

  // An amend's answers start from what git proposes, unless an earlier
  // amend of the same commit was cut short or refused. The record is kept
  // only where answers are edited, as a run at a terminal keeps it.
  const bool amend = task == HookTask::kAskFromFile;
  const bool edits = console.in.EditsAnswers();
  const std::optional<RecordPlace> place =
      edits ? FindRecordPlace() : std::nullopt;
  RecentScopes scopes;
  AnswerStarts starts;
  RecordStart record;
  if (place) record = TakeRecord(*place, amend);
  if (edits) {
    starts.read_candidates[Field::kScope] = [&scopes] { return scopes.Read(); };
    starts.read_message = ParseMessage;
    // git's own editor for an answer, as git names it to its hook: `:`
    // where git opens none, which gives the answer back unchanged.
    starts.editor_command = [] { return ReadGitEditor(ProcessGit()); };
    if (record.kind == RecordStart::Kind::kRestored) {
      starts.answers = std::move(record.answers);
      console.out.WriteParts({kRefusedBackText, "\n"});
    } else {
      if (record.kind == RecordStart::Kind::kTooLarge) {
        console.out.WriteParts({kRecordTooLargeText, "\n"});
      }
      if (amend) starts.answers = ParseMessage(parts.message);
    }
  }
  // Each answer is kept as it is given, with the starts of the questions
  // not answered yet, so that a run cut short loses nothing; the last one
  // before the file goes back to git, which may still refuse the commit.
  Commit kept = starts.answers;
  size_t answered = 0;
  auto keep = [&](const Commit& so_far) {
    const Field field = kFields[answered++];
    kept[field] = so_far[field];
    if (place) (void)WriteRecord(place->path, {{place->head, amend}, kept});
  };
  *asking = true;
  Answers answers = AskQuestions(console, std::move(starts), keep);
  *asking = false;
  console.in.GiveBackTerminal();
  if (answers.outcome != Outcome::kAnswered) {
    console.out.WriteParts({kInputEndedText, "\n"});
    return kExitOwnFailure;
  }
  const std::string message = GenerateCommit(answers.commit);

  if (Status written = WriteWholeFile(
          path, HookFileText(message, parts.trailers, parts.comments));
      !written.ok()) {
    console.out.WriteParts({written.text(), "\n"});
    return kExitOwnFailure;
  }
  if (editor) {
    if (std::vector<std::string_view> dropped = CommentLines(message, comment);
        !dropped.empty()) {
      console.out.WriteParts({DroppedLinesNotice(comment, dropped), "\n"});
    }
  }
  return 0;
}

}  // namespace commitform
