#include "entry/hook_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "entry/quote.h"

namespace commitform {
namespace {

// The characters core.commentChar=auto picks from, in git's order.
constexpr std::string_view kAutoCommentChars = "#;@!$%^&|:";

constexpr std::string_view kScissors =
    " ------------------------ >8 ------------------------";

// Calls `take` with each line of `text`, its line feed included.
template <typename Take>
void ForEachLine(std::string_view text, Take&& take) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size() - 1);
    if (!take(text.substr(0, end + 1))) return;
    text.remove_prefix(end + 1);
  }
}

std::string_view WithoutLineFeed(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

bool IsScissors(std::string_view line, std::string_view comment) {
  if (comment.empty()) return false;
  line = WithoutLineFeed(line);
  return line.starts_with(comment) && line.substr(comment.size()) == kScissors;
}

// "Token: value", the token letters, digits and "-".
bool IsTrailer(std::string_view line) {
  const size_t colon = line.find(": ");
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (char c : line.substr(0, colon)) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) {
      return false;
    }
  }
  return true;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Moves the trailers that end `message`, a paragraph of their own, to
// `trailers`.
void TakeTrailers(std::string& message, std::string& trailers) {
  std::vector<std::string_view> lines;
  ForEachLine(message, [&](std::string_view line) {
    lines.push_back(line);
    return true;
  });
  size_t end = lines.size();
  while (end > 0 && IsBlank(lines[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !IsBlank(lines[start - 1]) && IsTrailer(lines[start - 1]))
    --start;
  // Trailers follow a paragraph break: a first line is the message's own.
  if (start == end || start == 0 || !IsBlank(lines[start - 1])) return;
  size_t offset = 0;
  for (size_t i = 0; i < start; ++i) offset += lines[i].size();
  for (size_t i = start; i < end; ++i) trailers.append(lines[i]);
  if (!trailers.ends_with('\n')) trailers += '\n';
  message.erase(offset);
}

}  // namespace

HookTask TaskOfSource(std::string_view source) {
  if (source.empty() || source == "template") return HookTask::kAsk;
  if (source == "commit") return HookTask::kAskFromFile;
  return HookTask::kLeave;
}

HookFileParts SplitHookFile(std::string_view file, std::string_view comment) {
  HookFileParts parts;
  while (!file.empty()) {
    const size_t end = std::min(file.find('\n'), file.size() - 1);
    const std::string_view line = file.substr(0, end + 1);
    if (IsScissors(line, comment)) {
      parts.comments.append(file);
      break;
    }
    const bool commented = !comment.empty() && line.starts_with(comment);
    (commented ? parts.comments : parts.message).append(line);
    file.remove_prefix(end + 1);
  }
  TakeTrailers(parts.message, parts.trailers);
  return parts;
}

std::string HookFileText(std::string_view message, std::string_view trailers,
                         std::string_view comments) {
  std::string text(message);
  for (std::string_view part : {trailers, comments}) {
    if (part.empty()) continue;
    if (!text.empty() && !text.ends_with('\n')) text += '\n';
    if (!text.empty() && !text.ends_with("\n\n")) text += '\n';
    text.append(part);
  }
  return text;
}

std::string CommentString(std::optional<std::string_view> configured,
                          std::string_view file) {
  if (!configured || configured->empty()) return "#";
  if (*configured != "auto") return std::string(*configured);
  std::string found;
  std::string_view last;
  ForEachLine(file, [&](std::string_view line) {
    if (!WithoutLineFeed(line).empty()) last = line;
    if (kAutoCommentChars.find(line[0]) != std::string_view::npos &&
        IsScissors(line, line.substr(0, 1))) {
      found = line.substr(0, 1);
      return false;
    }
    return true;
  });
  if (!found.empty()) return found;
  if (!last.empty() &&
      kAutoCommentChars.find(last[0]) != std::string_view::npos)
    return std::string(last.substr(0, 1));
  for (char c : kAutoCommentChars) {
    bool starts_a_line = false;
    ForEachLine(file, [&](std::string_view line) {
      starts_a_line = line[0] == c;
      return !starts_a_line;
    });
    if (!starts_a_line) return std::string(1, c);
  }
  return "#";
}

std::vector<std::string_view> CommentLines(std::string_view message,
                                           std::string_view comment) {
  std::vector<std::string_view> lines;
  ForEachLine(message, [&](std::string_view line) {
    if (line.starts_with(comment)) lines.push_back(WithoutLineFeed(line));
    return true;
  });
  return lines;
}

std::string DroppedLinesNotice(std::string_view comment,
                               const std::vector<std::string_view>& lines) {
  std::string notice =
      "注意: 以 " + Quote(comment) + " 开头的行将在编辑器关闭后被 git 删除: ";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) notice += ", ";
    notice += Quote(lines[i]);
  }
  notice += "; 用 git commit --no-edit 提交可保留这些行";
  return notice;
}

}  // namespace commitform
