// Prints what the read-only git runs read in the working directory, for the
// end-to-end tests, which cannot see it through the program: it is used at a
// terminal only. The reads are the program's own, run as it runs them.
//
//   git_read_probe message   the message of HEAD, as read
//   git_read_probe answers   the six answers read from it, each ended by NUL
//   git_read_probe scopes    the recent scopes, each ended by a line feed
//
// Exits with status 1 when the message could not be read, 2 on bad usage.

#include <poll.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commit/git_read.h"
#include "commit/git_runner.h"
#include "commit/message_parse.h"

namespace {

void Print(std::string_view text, char end) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc(end, stdout);
}

// The scopes as the editor gets them: read beside it, waited for here.
std::vector<std::string> RecentScopes() {
  std::unique_ptr<commitform::RecentScopesRead> read =
      commitform::RecentScopesRead::Start(commitform::ProcessGit());
  if (read == nullptr) return {};
  std::optional<std::vector<std::string>> scopes;
  while (!(scopes = read->Continue())) {
    pollfd ready = {read->fd(), POLLIN, 0};
    poll(&ready, 1, -1);
  }
  return *scopes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "scopes") {
    for (const std::string& scope : RecentScopes()) Print(scope, '\n');
    return 0;
  }
  if (what != "message" && what != "answers") return 2;
  const std::optional<std::string> head =
      commitform::HeadMessageRead(commitform::ProcessGit()).Take();
  if (!head) return 1;
  if (what == "message") {
    std::fwrite(head->data(), 1, head->size(), stdout);
    return 0;
  }
  const commitform::Commit answers = commitform::ParseMessage(*head);
  for (commitform::Field field : commitform::kFields) {
    Print(answers[field], '\0');
  }
  return 0;
}
