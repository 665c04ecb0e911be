#include "commit/message_parse.h"

#include <algorithm>

#include "base/commit_types.h"
#include "base/white_space.h"

namespace commitform {
namespace {

// The footer prefixes of the layout (see GenerateCommit).
constexpr std::string_view kBreakingChangePrefix = "BREAKING CHANGE: ";
constexpr std::string_view kClosesPrefix = "Closes fix ";
constexpr std::string_view kBlankLine = "\n\n";

std::string Trimmed(std::string_view text) {
  return std::string(TrimSpace(text));
}

// The offset of the first paragraph of `text` that starts with `prefix`, or
// npos. A paragraph starts at the start of `text` or after a blank line.
size_t FindParagraph(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) return 0;
  for (size_t at = text.find(kBlankLine); at != std::string_view::npos;
       at = text.find(kBlankLine, at + 1)) {
    if (text.substr(at + kBlankLine.size()).starts_with(prefix)) {
      return at + kBlankLine.size();
    }
  }
  return std::string_view::npos;
}

// Fills type, scope and subject from the first line.
void ParseHeader(std::string_view line, ParsedAnswers* answers) {
  for (const CommitType& type : CommitTypes) {
    if (!line.starts_with(type.Name)) continue;
    std::string_view rest = line.substr(type.Name.size());
    std::string_view scope;
    if (rest.starts_with("(")) {
      size_t close = rest.find("): ");
      // git drops the space of a header that ends in "):".
      if (close == std::string_view::npos && rest.ends_with("):")) {
        close = rest.size() - 2;
      }
      if (close == std::string_view::npos) continue;
      scope = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
    }
    if (rest != ":" && !rest.starts_with(": ")) continue;
    answers->type = type.Name;
    answers->scope = Trimmed(scope);
    answers->subject = Trimmed(rest.substr(1));
    return;
  }
  answers->subject = Trimmed(line);
}

}  // namespace

ParsedAnswers ParseMessage(std::string_view message) {
  ParsedAnswers answers;
  message.remove_prefix(
      std::min(message.find_first_not_of('\n'), message.size()));
  const size_t header_end = message.find('\n');
  ParseHeader(message.substr(0, header_end), &answers);
  if (header_end == std::string_view::npos) return answers;

  std::string_view rest = message.substr(header_end + 1);
  rest.remove_prefix(std::min(rest.find_first_not_of('\n'), rest.size()));
  const size_t breaking = FindParagraph(rest, kBreakingChangePrefix);
  const size_t closes = FindParagraph(rest, kClosesPrefix);
  const size_t first = std::min(breaking, closes);
  const size_t second = std::max(breaking, closes);
  answers.body = Trimmed(rest.substr(0, first));
  if (first == std::string_view::npos) return answers;

  // Each footer runs up to the other one, or to the end.
  std::string_view first_footer = rest.substr(first, second - first);
  std::string_view second_footer;
  if (second != std::string_view::npos) second_footer = rest.substr(second);
  if (breaking < closes) {
    answers.breaking_change =
        Trimmed(first_footer.substr(kBreakingChangePrefix.size()));
    if (!second_footer.empty()) {
      answers.closes = Trimmed(second_footer.substr(kClosesPrefix.size()));
    }
  } else {
    answers.closes = Trimmed(first_footer.substr(kClosesPrefix.size()));
    if (!second_footer.empty()) {
      answers.breaking_change =
          Trimmed(second_footer.substr(kBreakingChangePrefix.size()));
    }
  }
  return answers;
}

}  // namespace commitform
