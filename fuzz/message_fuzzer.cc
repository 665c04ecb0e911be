// The layout of the commit message.
//
// A Commit is built from the input: a menu entry, a scope, a subject and each
// optional answer present or absent. Properties: the message starts with
// "<name>(<scope>): <subject>" and a blank line; each present answer follows
// verbatim, in order, with its prefix; it ends with the Closes text when that
// is present and otherwise with two line feeds; nothing else is in it.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commit/message.h"
#include "form/commit.h"
#include "form/commit_types.h"
#include "fuzz_support.h"

namespace {

// An optional answer: "" is absent.
std::string MaybeAnswer(FuzzedDataProvider& provider) {
  if (!provider.ConsumeBool()) return "";
  return provider.ConsumeRandomLengthString();
}

// Takes `piece` off the front of `rest`; false when `rest` does not start
// with it.
bool Take(std::string_view& rest, std::string_view piece) {
  if (!rest.starts_with(piece)) return false;
  rest.remove_prefix(piece.size());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  commitform::Commit commit;
  commit.Type =
      commitform::CommitTypes[provider.ConsumeIntegralInRange<size_t>(
                                  0, commitform::CommitTypes.size() - 1)]
          .Name;
  commit.Scope = provider.ConsumeRandomLengthString();
  commit.Subject = provider.ConsumeRandomLengthString();
  if (commit.Scope.empty()) commit.Scope = "s";
  if (commit.Subject.empty()) commit.Subject = "t";
  commit.Body = MaybeAnswer(provider);
  commit.BreakingChange = MaybeAnswer(provider);
  commit.Closes = MaybeAnswer(provider);

  const std::string message = commitform::GenerateCommit(commit);

  std::string_view rest = message;
  FUZZ_CHECK(Take(rest, commit.Type));
  FUZZ_CHECK(Take(rest, "("));
  FUZZ_CHECK(Take(rest, commit.Scope));
  FUZZ_CHECK(Take(rest, "): "));
  FUZZ_CHECK(Take(rest, commit.Subject));
  FUZZ_CHECK(Take(rest, "\n\n"));
  if (!commit.Body.empty()) {
    FUZZ_CHECK(Take(rest, commit.Body));
    FUZZ_CHECK(Take(rest, "\n\n"));
  }
  if (!commit.BreakingChange.empty()) {
    FUZZ_CHECK(Take(rest, "BREAKING CHANGE: "));
    FUZZ_CHECK(Take(rest, commit.BreakingChange));
    FUZZ_CHECK(Take(rest, "\n\n"));
  }
  if (!commit.Closes.empty()) {
    FUZZ_CHECK(Take(rest, "Closes fix "));
    FUZZ_CHECK(Take(rest, commit.Closes));
    FUZZ_CHECK(message.ends_with(commit.Closes));
  } else {
    FUZZ_CHECK(message.ends_with("\n\n"));
  }
  FUZZ_CHECK(rest.empty());
  return 0;
}
