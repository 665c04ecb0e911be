#include "entry/run.h"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "base/output.h"
#include "commit/git_commit.h"
#include "commit/git_read.h"
#include "commit/git_runner.h"
#include "commit/message.h"
#include "commit/message_parse.h"
#include "commit/pending_record.h"
#include "commit/pre_check.h"
#include "entry/about.h"
#include "entry/check_gate.h"
#include "entry/flags.h"
#include "entry/hook.h"
#include "entry/recent_scopes.h"
#include "form/commit.h"
#include "form/message_fields.h"
#include "questionnaire/questions.h"

namespace commitform {
namespace {

// Where the answers start when they are edited at a terminal: from the
// record of a commit git did not record on an earlier run of the same kind
// while HEAD is unchanged (`*record` then says so); else with -amend, from
// the commit being amended (nothing when it cannot be read: the commit run
// then says what is wrong). Tab at the scope question completes from
// `scopes`; a message pasted at the type question is read as -amend's is;
// Ctrl-X Ctrl-E opens an answer in the editor git would start.
// Nothing is read from git where the answers are read as they come.
AnswerStarts ReadAnswerStarts(const LineSource& in, bool amend,
                              RecentScopes& scopes, RecordStart::Kind* record) {
  AnswerStarts starts;
  if (!in.EditsAnswers()) return starts;
  starts.read_candidates[Field::kScope] = [&scopes] { return scopes.Read(); };
  starts.read_message = ParseMessage;
  // Both reads are on the way to the first question: they run side by side.
  std::optional<HeadMessageRead> head;
  if (amend) head.emplace(ProcessGit());
  starts.editor_command = [] { return ReadGitEditor(ProcessGit()); };
  if (std::optional<RecordPlace> place = FindRecordPlace()) {
    RecordStart start = TakeRecord(*place, amend);
    *record = start.kind;
    if (start.kind == RecordStart::Kind::kRestored) {
      starts.answers = std::move(start.answers);
      return starts;
    }
  }
  if (head) {
    if (std::optional<std::string> message = head->Take()) {
      starts.answers = ParseMessage(*message);
    }
  }
  return starts;
}

// Keeps the answers about to be handed to git where the next run at a
// terminal finds them; the record's path when it was written. A record that
// cannot be written (memory, a git directory that cannot be written to)
// costs only the promise after a refusal: the commit goes on.
std::optional<std::string> KeepAnswers(const Commit& answers, bool amend) {
  try {
    std::optional<RecordPlace> place = FindRecordPlace();
    if (!place) return std::nullopt;
    if (!WriteRecord(place->path, {{place->head, amend}, answers}).ok()) {
      return std::nullopt;
    }
    return std::move(place->path);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Run without the guard against running out of memory. `asking` is true
// while the questions are asked, when a prompt may wait for its answer.
int RunUnguarded(int argc, char** argv, bool* asking) {
  std::array<BoolFlag, kProgramFlagCount> flags = ProgramFlags();
  const BoolFlag& amend = flags[0];
  const BoolFlag& sign = flags[1];
  const BoolFlag& author = flags[2];
  const BoolFlag& hook = flags[3];

  // Started without a name (an empty argument vector, which some kernels
  // hand over as one empty argument), the usage header names the program.
  std::string_view program =
      argc > 0 && argv[0][0] != '\0' ? argv[0] : "commitform";
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  FlagParse parse = ParseFlags(flags, args);
  switch (parse.outcome) {
    case FlagParse::Outcome::kHelp:
      StandardError().Write(FlagUsage(program, flags));
      return 0;
    case FlagParse::Outcome::kError:
      StandardError().Write(parse.error + "\n");
      StandardError().Write(FlagUsage(program, flags));
      return kExitUsage;
    case FlagParse::Outcome::kOk:
      break;
  }

  Output& out = StandardOutput();
  if (author.value) {
    Author(out);
    return 0;
  }
  // git's own options decide what the commit is: -amend and -S do nothing.
  if (hook.value) return RunHook(parse.operands, asking);

  std::string message;
  bool at_terminal = false;
  std::string index_lock;
  std::optional<std::string> record_path;
  {
    // The answers are dropped once laid out, so large ones are held only once.
    Console console = StandardConsole();
    at_terminal = console.in.EditsAnswers();
    // At a terminal the editor holds the terminal from here on, so that keys
    // typed before the first question are kept for it, and a commit git
    // would refuse for the repository's state is said before answers are
    // confirmed for nothing: the check runs beside the first question, whose
    // answer waits for it, and is withdrawn when git says no.
    std::optional<CommitCheck> check;
    std::optional<CheckGate> gate;
    if (at_terminal) {
      console.in.HoldTerminal();
      check.emplace(amend.value, sign.value, ProcessGitEnvironment());
    }
    RecentScopes scopes;
    RecordStart::Kind record_start = RecordStart::Kind::kNone;
    AnswerStarts starts =
        ReadAnswerStarts(console.in, amend.value, scopes, &record_start);
    int rows_above = 0;
    if (record_start == RecordStart::Kind::kRestored) {
      out.WriteParts({kRefusedBackText, "\n"});
      ++rows_above;
    } else if (record_start == RecordStart::Kind::kTooLarge) {
      out.WriteParts({kRecordTooLargeText, "\n"});
      ++rows_above;
    }
    if (check) {
      gate.emplace(*check);
      starts.confirm_gate = &*gate;
      starts.rows_above = rows_above;
    }
    *asking = true;
    Answers answers = AskQuestions(console, std::move(starts));
    *asking = false;
    console.in.GiveBackTerminal();
    // git's words for the refusal go where the menu was.
    if (gate && gate->closed()) {
      if (std::optional<GitCommitResult> refusal = check->Finish()) {
        if (!refusal->status.ok()) {
          out.WriteParts({refusal->status.text(), "\n"});
        }
        return refusal->exit_status;
      }
    }
    // A commit holds only what the user confirmed.
    if (answers.outcome != Outcome::kAnswered) {
      out.WriteParts({kInputEndedText, "\n"});
      return kExitOwnFailure;
    }
    if (check) index_lock = check->index_lock();
    // At a terminal the answers are kept until git has recorded the
    // commit, whatever ends this run before that.
    if (at_terminal) record_path = KeepAnswers(answers.commit, amend.value);
    message = GenerateCommit(answers.commit);
  }

  // At a terminal a commit that another git's lock turned away is tried
  // again.
  GitEnvironment git = ProcessGitEnvironment();
  git.index_lock = std::move(index_lock);
  GitCommitResult result = GitCommit(message, amend.value, sign.value, git);
  if (!result.status.ok()) out.WriteParts({result.status.text(), "\n"});
  if (record_path) {
    if (result.exit_status == 0) {
      RemoveRecord(*record_path);
    } else {
      out.WriteParts({kRefusedKeptText, "\n"});
    }
  }
  return result.exit_status;
}

}  // namespace

int Run(int argc, char** argv) {
  bool asking = false;
  try {
    return RunUnguarded(argc, argv, &asking);
  } catch (const std::bad_alloc&) {
    // GitCommit returns its own as failures, so git has not run: memory ran
    // out reading the options or an answer, or laying out the message. What
    // was allocated is freed by now, enough for this one line, which gets a
    // line of its own after a prompt, as when the input ends.
    StandardOutput().WriteParts(
        {asking ? "\n" : "", OutOfMemory().text(), "\n"});
    return kExitOwnFailure;
  }
}

}  // namespace commitform
