#include "line_editor/candidate_list.h"

#include <algorithm>
#include <string_view>

#include "line_editor/char_width.h"
#include "line_editor/grapheme.h"

namespace commitform {
namespace {

// Room for the list: enough to choose from, while the prompt and the answer
// stay in view below it.
constexpr int kLeastRows = 4;
constexpr int kColumnGap = 2;
constexpr std::string_view kCut = "...";
constexpr std::string_view kMarkStart = "\x1b[7m";
constexpr std::string_view kMarkEnd = "\x1b[27m";

// `text` cut to at most `columns` columns, "..." in place of what is cut;
// never inside a character.
std::string Fit(std::string_view text, int columns) {
  if (TextWidth(text) <= columns) return std::string(text);
  const int room = columns - static_cast<int>(kCut.size());
  size_t kept = 0;
  int width = 0;
  while (kept < text.size()) {
    const size_t next = NextGraphemeBoundary(text, kept);
    const int w = TextWidth(text.substr(kept, next - kept));
    if (width + w > room) break;
    width += w;
    kept = next;
  }
  std::string fitted(text.substr(0, kept));
  if (columns >= static_cast<int>(kCut.size())) fitted.append(kCut);
  return fitted;
}

struct Layout {
  size_t per_row = 1;
  size_t shown = 0;
  std::vector<int> widths;  // of the columns
};

// The first `shown` of `widths` in `per_row` columns: each column's width,
// or nothing when they do not fit in `columns`.
std::optional<std::vector<int>> ColumnWidths(const std::vector<int>& widths,
                                             size_t shown, size_t per_row,
                                             int columns) {
  std::vector<int> column_widths(per_row, 0);
  for (size_t i = 0; i < shown; ++i) {
    int& column = column_widths[i % per_row];
    column = std::max(column, widths[i]);
  }
  int total = 0;
  for (int width : column_widths) total += width;
  total += kColumnGap * static_cast<int>(per_row - 1);
  if (per_row > 1 && total > columns) return std::nullopt;
  return column_widths;
}

// The most columns that fit, and how many entries are shown in them.
Layout LayOut(const std::vector<int>& widths, int most_rows, int columns) {
  const size_t total = widths.size();
  const size_t rows = static_cast<size_t>(most_rows);
  const size_t most_per_row =
      std::min(total, static_cast<size_t>(columns + kColumnGap) /
                          static_cast<size_t>(1 + kColumnGap));
  for (size_t per_row = std::max<size_t>(most_per_row, 1);; --per_row) {
    const size_t shown = total <= rows * per_row ? total : (rows - 1) * per_row;
    std::optional<std::vector<int>> fit =
        ColumnWidths(widths, shown, per_row, columns);
    if (fit) return {per_row, shown, std::move(*fit)};
  }
}

}  // namespace

std::string ListCandidates(const std::vector<std::string>& candidates,
                           std::optional<size_t> marked, ScreenSize size) {
  if (candidates.empty()) return "";
  const int columns = std::max(size.columns, 1);
  std::vector<int> widths;
  widths.reserve(candidates.size());
  for (const std::string& candidate : candidates) {
    widths.push_back(std::min(TextWidth(candidate), columns));
  }
  // A low window keeps at least two rows for the prompt and the answer.
  const int most_rows =
      std::max(1, std::min(std::max(kLeastRows, size.rows / 2), size.rows - 2));
  const Layout layout = LayOut(widths, most_rows, columns);
  std::string out;
  for (size_t i = 0; i < layout.shown; ++i) {
    const std::string text = Fit(candidates[i], widths[i]);
    const bool row_end = (i + 1) % layout.per_row == 0 || i + 1 == layout.shown;
    if (marked == i) {
      out.append(kMarkStart).append(text).append(kMarkEnd);
    } else {
      out.append(text);
    }
    if (row_end) {
      out.append("\r\n");
    } else {
      const int cell = layout.widths[i % layout.per_row];
      out.append(static_cast<size_t>(cell - TextWidth(text) + kColumnGap), ' ');
    }
  }
  if (layout.shown < candidates.size()) {
    out.append(kCut).append(" +").append(
        std::to_string(candidates.size() - layout.shown));
    out.append("\r\n");
  }
  return out;
}

}  // namespace commitform
