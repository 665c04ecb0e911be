#include "line_editor/line_layout.h"

#include <algorithm>

#include "base/utf8.h"
#include "line_editor/char_width.h"

namespace commitform {
namespace {

constexpr int kTabStop = 8;

}  // namespace

PromptedText::Char PromptedText::At(size_t at) const {
  std::string_view rest = at < prompt_.size()
                              ? prompt_.substr(at)
                              : text_.substr(at - prompt_.size());
  Char c;
  if (rest[0] == '\t') {
    c.kind = Char::Kind::kTab;
  } else if (rest[0] == '\n') {
    c.kind = Char::Kind::kLineBreak;
  } else if (static_cast<unsigned char>(rest[0]) < 0x80) {
    // Most text is ASCII: no table to look up.
  } else {
    const Utf8Char decoded = DecodeUtf8(rest);
    if (decoded.kind == Utf8Char::Kind::kValid) {
      c.width = CharWidth(decoded.code_point);
      c.length = decoded.length;
    }
  }
  return c;
}

void PromptedText::Append(std::string& out, size_t from, size_t to) const {
  const size_t split = prompt_.size();
  if (from < split) {
    out.append(prompt_.substr(from, std::min(to, split) - from));
    from = split;
  }
  if (from < to) out.append(text_.substr(from - split, to - from));
}

RowWalk WalkRow(const PromptedText& content, size_t from, int column,
                int columns, size_t stop, std::string* out) {
  using End = RowWalk::End;
  using Kind = PromptedText::Char::Kind;
  size_t at = from;
  for (;;) {
    if (at >= stop) return {at, column, End::kStopped};
    if (at == content.size()) {
      return {at, column, column >= columns ? End::kWrapped : End::kContentEnd};
    }
    const PromptedText::Char c = content.At(at);
    switch (c.kind) {
      case Kind::kLineBreak:
        if (column >= columns) return {at, column, End::kWrapped};
        return {at + 1, column, End::kLineBreak};
      case Kind::kTab: {
        if (column >= columns) return {at, column, End::kWrapped};
        const int width =
            std::min(kTabStop - column % kTabStop, columns - column);
        if (out != nullptr) out->append(static_cast<size_t>(width), ' ');
        column += width;
        break;
      }
      case Kind::kPrintable:
        if (c.width > 0 && column > 0 && column + c.width > columns) {
          return {at, column, End::kWrapped};
        }
        if (out != nullptr) content.Append(*out, at, at + c.length);
        // A wide character on a one-column terminal takes the row alone.
        column = std::min(column + c.width, columns);
        break;
    }
    at += c.length;
  }
}

namespace {

// Rows that start closer than this to the last row kept are walked again
// when asked for, rather than kept.
constexpr size_t kMarkSpan = 64;

}  // namespace

void RowLayout::Reset(int columns) {
  columns_ = std::max(columns, 1);
  marks_.assign(1, {0, 0});
  rows_ = 1;
  last_start_ = 0;
  complete_ = false;
}

void RowLayout::Invalidate(size_t offset) {
  // A row's start depends on the text before it and on the character at it
  // (which may not have fitted in the row before): both lie before `offset`
  // when the start does. The rows after the last mark kept are laid out
  // again.
  if (last_start_ < offset) {
    complete_ = false;
    return;
  }
  auto first_changed = std::lower_bound(
      marks_.begin() + 1, marks_.end(), offset,
      [](const Mark& mark, size_t at) { return mark.offset < at; });
  marks_.erase(first_changed, marks_.end());
  rows_ = marks_.back().row + 1;
  last_start_ = marks_.back().offset;
  complete_ = false;
}

bool RowLayout::LayOneMore(const PromptedText& content) {
  if (complete_) return false;
  const RowWalk walk = WalkRow(content, last_start_, 0, columns_,
                               std::string_view::npos, nullptr);
  if (walk.end == RowWalk::End::kContentEnd) {
    complete_ = true;
    return false;
  }
  last_start_ = walk.at;
  ++rows_;
  if (last_start_ - marks_.back().offset >= kMarkSpan) {
    marks_.push_back({rows_ - 1, last_start_});
  }
  return true;
}

size_t RowLayout::LayOutRows(const PromptedText& content, size_t rows) {
  while (rows_ < rows && LayOneMore(content)) {
  }
  return rows_;
}

const RowLayout::Mark& RowLayout::MarkOfRow(size_t row) const {
  return *(std::upper_bound(
               marks_.begin(), marks_.end(), row,
               [](size_t r, const Mark& mark) { return r < mark.row; }) -
           1);
}

const RowLayout::Mark& RowLayout::MarkBefore(size_t at) const {
  return *(std::upper_bound(
               marks_.begin(), marks_.end(), at,
               [](size_t a, const Mark& mark) { return a < mark.offset; }) -
           1);
}

size_t RowLayout::start(const PromptedText& content, size_t row) const {
  if (row + 1 == rows_) return last_start_;
  const Mark& mark = MarkOfRow(row);
  size_t at = mark.offset;
  for (size_t r = mark.row; r < row; ++r) {
    at = WalkRow(content, at, 0, columns_, std::string_view::npos, nullptr).at;
  }
  return at;
}

size_t RowLayout::RowOf(const PromptedText& content, size_t at) {
  while (last_start_ <= at && LayOneMore(content)) {
  }
  if (last_start_ <= at) return rows_ - 1;
  // The row is among the known ones, after the last mark before `at`.
  const Mark& mark = MarkBefore(at);
  size_t row = mark.row;
  size_t from = mark.offset;
  for (;;) {
    const RowWalk walk =
        WalkRow(content, from, 0, columns_, std::string_view::npos, nullptr);
    if (walk.end == RowWalk::End::kContentEnd || walk.at > at) return row;
    from = walk.at;
    ++row;
  }
}

int RowLayout::ColumnAt(const PromptedText& content, size_t row,
                        size_t at) const {
  return WalkRow(content, start(content, row), 0, columns_, at, nullptr).column;
}

}  // namespace commitform
