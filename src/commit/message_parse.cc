#include "commit/message_parse.h"

#include <algorithm>
#include <vector>

#include "base/white_space.h"
#include "form/commit_types.h"

namespace commitform {
namespace {

constexpr std::string_view kBlankLine = "\n\n";
// What comes between the header's parts (see kFieldLayouts).
constexpr std::string_view kScopeStart = LayoutOf(Field::kType).after;
constexpr std::string_view kScopeEnd = LayoutOf(Field::kScope).after;
static_assert(kScopeStart == "(" && kScopeEnd == "): ",
              "the header's parse reads this layout");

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
void ParseHeader(std::string_view line, Commit* answers) {
  for (const CommitType& type : CommitTypes) {
    if (!line.starts_with(type.Name)) continue;
    std::string_view rest = line.substr(type.Name.size());
    std::string_view scope;
    if (rest.starts_with(kScopeStart)) {
      size_t close = rest.find(kScopeEnd);
      // git drops the space of a header that ends in "):".
      if (close == std::string_view::npos && rest.ends_with("):")) {
        close = rest.size() - 2;
      }
      if (close == std::string_view::npos) continue;
      scope = rest.substr(kScopeStart.size(), close - kScopeStart.size());
      rest.remove_prefix(close + 1);
    }
    if (rest != ":" && !rest.starts_with(": ")) continue;
    (*answers)[Field::kType] = type.Name;
    (*answers)[Field::kScope] = Trimmed(scope);
    (*answers)[Field::kSubject] = Trimmed(rest.substr(1));
    return;
  }
  (*answers)[Field::kSubject] = Trimmed(line);
}

// A footer found in the text after the header line.
struct Footer {
  size_t at;  // where its paragraph starts
  const FieldLayout* layout;
};

// Fills the paragraphs from what follows the header line: the footers are
// found by their prefixes, each runs up to the next one found (or to the
// end), and what comes before the first is the paragraph without a prefix.
void ParseParagraphs(std::string_view rest, Commit* answers) {
  std::vector<Footer> footers;
  const FieldLayout* plain = nullptr;
  for (const FieldLayout& layout : kFieldLayouts) {
    if (layout.place != Place::kParagraph) continue;
    if (layout.before.empty()) {
      plain = &layout;
    } else if (size_t at = FindParagraph(rest, layout.before);
               at != std::string_view::npos) {
      footers.push_back({at, &layout});
    }
  }
  std::sort(footers.begin(), footers.end(),
            [](const Footer& a, const Footer& b) { return a.at < b.at; });
  const size_t first = footers.empty() ? rest.size() : footers.front().at;
  if (plain != nullptr) {
    (*answers)[plain->field] = Trimmed(rest.substr(0, first));
  }
  for (size_t i = 0; i < footers.size(); ++i) {
    const size_t start = footers[i].at + footers[i].layout->before.size();
    const size_t end = i + 1 < footers.size() ? footers[i + 1].at : rest.size();
    (*answers)[footers[i].layout->field] =
        Trimmed(rest.substr(start, end - start));
  }
}

}  // namespace

Commit ParseMessage(std::string_view message) {
  Commit answers;
  message.remove_prefix(
      std::min(message.find_first_not_of('\n'), message.size()));
  const size_t header_end = message.find('\n');
  ParseHeader(message.substr(0, header_end), &answers);
  if (header_end == std::string_view::npos) return answers;

  std::string_view rest = message.substr(header_end + 1);
  rest.remove_prefix(std::min(rest.find_first_not_of('\n'), rest.size()));
  ParseParagraphs(rest, &answers);
  return answers;
}

}  // namespace commitform
