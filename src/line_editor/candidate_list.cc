#include "line_editor/candidate_list.h"

#include <algorithm>
#include <string_view>

#include "base/utf8.h"
#include "line_editor/char_width.h"

namespace commitform {
namespace {

// Room for the list: enough to choose from, while the prompt and the answer
// stay in view below it.
constexpr int kMostRows = 4;
constexpr int kColumnGap = 2;
constexpr std::string_view kCut = "...";

int Width(std::string_view text) {
  int width = 0;
  while (!text.empty()) {
    Utf8Char c = DecodeUtf8(text);
    bool valid = c.kind == Utf8Char::Kind::kValid;
    width += valid ? CharWidth(c.code_point) : 1;
    text.remove_prefix(valid ? c.length : 1);
  }
  return width;
}

// `text` cut to at most `columns` columns, "..." in place of what is cut.
std::string Fit(std::string_view text, int columns) {
  if (Width(text) <= columns) return std::string(text);
  const int room = columns - static_cast<int>(kCut.size());
  std::string fitted;
  int width = 0;
  while (!text.empty()) {
    Utf8Char c = DecodeUtf8(text);
    bool valid = c.kind == Utf8Char::Kind::kValid;
    size_t length = valid ? c.length : 1;
    int w = valid ? CharWidth(c.code_point) : 1;
    if (width + w > room) break;
    fitted.append(text.substr(0, length));
    width += w;
    text.remove_prefix(length);
  }
  if (columns >= static_cast<int>(kCut.size())) fitted.append(kCut);
  return fitted;
}

}  // namespace

std::string ListCandidates(const std::vector<std::string>& candidates,
                           ScreenSize size) {
  if (candidates.empty()) return "";
  const int columns = std::max(size.columns, 1);
  int widest = 0;
  for (const std::string& candidate : candidates) {
    widest = std::max(widest, Width(candidate));
  }
  const int cell = std::min(widest, columns);
  const int per_row = std::max(1, (columns + kColumnGap) / (cell + kColumnGap));
  // A low window keeps at least two rows for the prompt and the answer.
  const int most_rows = std::max(1, std::min(kMostRows, size.rows - 2));
  const size_t total = candidates.size();
  size_t shown = total;
  if (total > static_cast<size_t>(most_rows * per_row)) {
    shown = static_cast<size_t>((most_rows - 1) * per_row);
  }
  std::string out;
  for (size_t i = 0; i < shown; ++i) {
    std::string text = Fit(candidates[i], cell);
    const bool row_end = (i + 1) % per_row == 0 || i + 1 == shown;
    out.append(text);
    if (row_end) {
      out.append("\r\n");
    } else {
      out.append(static_cast<size_t>(cell - Width(text) + kColumnGap), ' ');
    }
  }
  if (shown < total) {
    out.append(kCut).append(" +").append(std::to_string(total - shown));
    out.append("\r\n");
  }
  return out;
}

}  // namespace commitform
