#include "entry/run.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "base/output.h"
#include "commit/commit.h"
#include "commit/git_commit.h"
#include "commit/git_read.h"
#include "commit/message.h"
#include "commit/message_parse.h"
#include "entry/about.h"
#include "entry/flags.h"
#include "entry/recent_scopes.h"
#include "questionnaire/questions.h"

namespace commitform {
namespace {

// Where each answer starts at a terminal.
struct AnswerStarts {
  AnswerStart type, scope, subject, body, breaking_change, closes;
};

// Where the answers start when they are edited at a terminal: with -amend,
// from the answers of the commit being amended (empty when it cannot be
// read: the commit run then says what is wrong); Tab at the scope question
// completes from `scopes`. Nothing is read from git where the answers are
// read as they come.
AnswerStarts StartsAt(const LineSource& in, bool amend, RecentScopes& scopes) {
  AnswerStarts starts;
  if (!in.EditsAnswers()) return starts;
  starts.scope.read_candidates = [&scopes] { return scopes.Read(); };
  if (!amend) return starts;
  std::optional<std::string> head = ReadHeadMessage();
  if (!head) return starts;
  ParsedAnswers answers = ParseMessage(*head);
  starts.type.text = std::move(answers.type);
  starts.scope.text = std::move(answers.scope);
  starts.subject.text = std::move(answers.subject);
  starts.body.text = std::move(answers.body);
  starts.breaking_change.text = std::move(answers.breaking_change);
  starts.closes.text = std::move(answers.closes);
  return starts;
}

// Asks the six questions in order; nullopt when the input ended before a
// required answer, or when the terminal hung up at any question: a commit
// holds only what the user confirmed.
std::optional<Commit> AskQuestions(Console console,
                                   const AnswerStarts& starts) {
  Commit commit;
  commit.Type = InputType(console, starts.type);
  if (commit.Type == nullptr) return std::nullopt;
  std::optional<std::string> scope = InputScope(console, starts.scope);
  if (!scope) return std::nullopt;
  commit.Scope = std::move(*scope);
  std::optional<std::string> subject = InputSubject(console, starts.subject);
  if (!subject) return std::nullopt;
  commit.Subject = std::move(*subject);
  commit.Body = InputBody(console, starts.body);
  if (console.in.HungUp()) return std::nullopt;
  commit.BreakingChange = InputBreakingChange(console, starts.breaking_change);
  if (console.in.HungUp()) return std::nullopt;
  commit.Closes = InputCloses(console, starts.closes);
  if (console.in.HungUp()) return std::nullopt;
  return commit;
}

// Run without the guard against running out of memory. `asking` is true
// while the questions are asked, when a prompt may wait for its answer.
int RunUnguarded(int argc, char** argv, bool* asking) {
  BoolFlag flags[] = {
      {"amend", "覆盖上次提交信息"},
      {"S", "对commit进行签名"},
      {"author", "关于本软件开发者"},
  };
  const BoolFlag& amend = flags[0];
  const BoolFlag& sign = flags[1];
  const BoolFlag& author = flags[2];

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

  std::string message;
  {
    // The answers are dropped once laid out, so large ones are held only once.
    Console console = StandardConsole();
    RecentScopes scopes;
    const AnswerStarts starts = StartsAt(console.in, amend.value, scopes);
    *asking = true;
    std::optional<Commit> commit = AskQuestions(console, starts);
    *asking = false;
    if (!commit) {
      out.WriteParts({kInputEndedText, "\n"});
      return kExitOwnFailure;
    }
    message = GenerateCommit(*commit);
  }

  GitCommitResult result = GitCommit(message, amend.value, sign.value);
  if (!result.status.ok()) out.WriteParts({result.status.text(), "\n"});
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
