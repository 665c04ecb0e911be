// Reading a commit message back into answers.
//
// The first byte picks the property. Records: a record is built from the
// input, with trimmed answers and a scope and a subject without line breaks;
// when it keeps to the rules of message_parse.h, its message parses back to
// it exactly. Any bytes: the parse never fails, and each answer is trimmed
// and a piece of the message, so nothing is made up.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/white_space.h"
#include "commit/message.h"
#include "commit/message_parse.h"
#include "form/commit.h"
#include "form/commit_types.h"
#include "fuzz_support.h"

namespace {

using commitform::Commit;
using commitform::Field;

// An answer as the questionnaire gives it: trimmed, and without line breaks
// when `one_line`.
std::string TrimmedText(FuzzedDataProvider& provider, bool one_line) {
  std::string answer = provider.ConsumeRandomLengthString();
  if (one_line) std::erase(answer, '\n');
  return std::string(commitform::TrimSpace(answer));
}

// An optional answer: "" is absent.
std::string MaybeAnswer(FuzzedDataProvider& provider) {
  if (!provider.ConsumeBool()) return "";
  return TrimmedText(provider, false);
}

bool Holds(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

// The rules of message_parse.h under which a record comes back exactly.
bool ComesBack(const Commit& c) {
  const std::string_view breaking = "BREAKING CHANGE: ";
  const std::string_view closes = "Closes fix ";
  if (Holds(c.Scope, "): ")) return false;
  {
    const std::string& body = c.Body;
    if (body.starts_with(breaking) || body.starts_with(closes)) return false;
    if (Holds(body, "\n\nBREAKING CHANGE: ") || Holds(body, "\n\nCloses fix "))
      return false;
  }
  if (Holds(c.BreakingChange, "\n\nCloses fix ")) return false;
  if (Holds(c.Closes, "\n\nBREAKING CHANGE: ")) return false;
  return true;
}

void CheckRecord(FuzzedDataProvider& provider) {
  Commit commit;
  commit.Type =
      commitform::CommitTypes[provider.ConsumeIntegralInRange<size_t>(
                                  0, commitform::CommitTypes.size() - 1)]
          .Name;
  commit.Scope = TrimmedText(provider, true);
  commit.Subject = TrimmedText(provider, true);
  if (commit.Scope.empty()) commit.Scope = "s";
  if (commit.Subject.empty()) commit.Subject = "t";
  commit.Body = MaybeAnswer(provider);
  commit.BreakingChange = MaybeAnswer(provider);
  commit.Closes = MaybeAnswer(provider);
  if (!ComesBack(commit)) return;

  FUZZ_CHECK(commitform::ParseMessage(commitform::GenerateCommit(commit)) ==
             commit);
}

bool Trimmed(std::string_view text) {
  if (text.empty()) return true;
  const commitform_fuzz::Utf8Char first = commitform_fuzz::DecodeUtf8(text);
  if (first.valid && commitform_fuzz::IsWhiteSpace(first.code_point))
    return false;
  // The last character: step back over continuation bytes.
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  const commitform_fuzz::Utf8Char last =
      commitform_fuzz::DecodeUtf8(text.substr(start));
  return !(last.valid && start + last.width == text.size() &&
           commitform_fuzz::IsWhiteSpace(last.code_point));
}

void CheckAnyBytes(std::string_view message) {
  const Commit got = commitform::ParseMessage(message);
  const std::string& type = got[Field::kType];
  FUZZ_CHECK(type.empty() ||
             std::any_of(commitform::CommitTypes.begin(),
                         commitform::CommitTypes.end(),
                         [&](const auto& t) { return t.Name == type; }));
  for (Field field : {Field::kScope, Field::kSubject, Field::kBody,
                      Field::kBreakingChange, Field::kCloses}) {
    FUZZ_CHECK(Holds(message, got[field]));
    FUZZ_CHECK(Trimmed(got[field]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    FuzzedDataProvider provider(data + 1, size - 1);
    CheckRecord(provider);
  } else {
    CheckAnyBytes(
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
