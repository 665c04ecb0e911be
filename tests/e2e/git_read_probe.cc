// Prints what the read-only git runs read in the working directory, for the
// end-to-end tests, which cannot see it through the program: it is used at a
// terminal only.
//
//   git_read_probe message   the message of HEAD, as read
//   git_read_probe answers   the six answers read from it, each ended by NUL
//   git_read_probe scopes    the recent scopes, each ended by a line feed
//
// Exits with status 1 when the message could not be read, 2 on bad usage.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "commit/git_read.h"
#include "commit/message_parse.h"

namespace {

void Print(std::string_view text, char end) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc(end, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "scopes") {
    for (const std::string& scope :
         commitform::ReadRecentScopes(commitform::ProcessGit())) {
      Print(scope, '\n');
    }
    return 0;
  }
  if (what != "message" && what != "answers") return 2;
  const std::optional<std::string> message =
      commitform::ReadHeadMessage(commitform::ProcessGit());
  if (!message) return 1;
  if (what == "message") {
    std::fwrite(message->data(), 1, message->size(), stdout);
    return 0;
  }
  const commitform::AnswerTexts answers = commitform::ParseMessage(*message);
  for (const std::string& answer : answers.values) Print(answer, '\0');
  return 0;
}
