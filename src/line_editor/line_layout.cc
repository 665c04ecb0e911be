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

void RowLayout::Reset(int columns) {
  columns_ = std::max(columns, 1);
  starts_.assign(1, 0);
  complete_ = false;
}

void RowLayout::Invalidate(size_t offset) {
  // A row's start depends on the text before it and on the character at it
  // (which may not have fitted in the row before): both lie before `offset`
  // when the start does.
  auto first_changed =
      std::lower_bound(starts_.begin() + 1, starts_.end(), offset);
  starts_.erase(first_changed, starts_.end());
  complete_ = false;
}

bool RowLayout::LayOneMore(const PromptedText& content) {
  if (complete_) return false;
  const RowWalk walk = WalkRow(content, starts_.back(), 0, columns_,
                               std::string_view::npos, nullptr);
  if (walk.end == RowWalk::End::kContentEnd) {
    complete_ = true;
    return false;
  }
  starts_.push_back(walk.at);
  return true;
}

size_t RowLayout::Reach(const PromptedText& content, size_t rows) {
  while (starts_.size() < rows && LayOneMore(content)) {
  }
  return starts_.size();
}

size_t RowLayout::RowOf(const PromptedText& content, size_t at) {
  while (starts_.back() <= at && LayOneMore(content)) {
  }
  return static_cast<size_t>(
             std::upper_bound(starts_.begin(), starts_.end(), at) -
             starts_.begin()) -
         1;
}

int RowLayout::ColumnAt(const PromptedText& content, size_t row,
                        size_t at) const {
  return WalkRow(content, starts_[row], 0, columns_, at, nullptr).column;
}

}  // namespace commitform
