#ifndef COMMITFORM_LINE_EDITOR_LINE_LAYOUT_H_
#define COMMITFORM_LINE_EDITOR_LINE_LAYOUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {

// A prompt and the answer after it, read as one run of characters: offsets
// below the prompt's size are the prompt's, the rest are the answer's.
class PromptedText {
 public:
  struct Char {
    enum class Kind { kPrintable, kTab, kLineBreak };
    Kind kind = Kind::kPrintable;
    int width = 1;      // kPrintable: columns it takes (0 joins the one before)
    size_t length = 1;  // bytes
  };

  PromptedText(std::string_view prompt, std::string_view text)
      : prompt_(prompt), text_(text) {}

  size_t size() const { return prompt_.size() + text_.size(); }
  std::string_view text() const { return text_; }
  char Byte(size_t at) const {
    return at < prompt_.size() ? prompt_[at] : text_[at - prompt_.size()];
  }
  // The character at `at`, which is below size().
  Char At(size_t at) const;
  void Append(std::string& out, size_t from, size_t to) const;

 private:
  std::string_view prompt_;
  std::string_view text_;
};

// How far WalkRow went.
struct RowWalk {
  enum class End {
    kStopped,     // at `stop`, inside the row
    kLineBreak,   // the row ends with a line break; `at` is after it
    kWrapped,     // the row is full or the next character does not fit in
                  // it; `at` is the next row's start (size() when the text
                  // ends exactly at the row's end: an empty last row follows)
    kContentEnd,  // the text ends in this row, before its end
  };
  size_t at = 0;
  int column = 0;  // where the row's characters end (`columns` when full)
  End end = End::kStopped;
};

// Follows the characters of one row from `from`, which is drawn at `column`
// of a row `columns` wide, to `stop` or the row's end, as the terminal lays
// them out: a character that does not fit starts the next row (a wide one
// leaves the last column blank), a line break ends the row, and a tab
// reaches the next multiple of 8 columns (or the row's end). A line break
// right after a full row takes a row of its own, so that every place of the
// cursor has a cell of its own; for the same reason a text that fills its
// last row is followed by an empty row. When `out` is given, appends what
// draws the characters: their bytes, tabs as spaces, line breaks as nothing.
RowWalk WalkRow(const PromptedText& content, size_t from, int column,
                int columns, size_t stop, std::string* out);

// The rows of a PromptedText at one width, found from the start as far as
// they are asked for and kept: the rows before a change stay valid, so a key
// lays out only the rows it needs, from the change on.
//
// Rows are kept as the starts of some of them, no two closer than a few
// dozen bytes, and the rows between are walked again when asked for: in a
// narrow window, where a row holds a character or two, the layout then takes
// a small part of the text's size rather than several times it.
class RowLayout {
 public:
  // Forgets every row; rows are `columns` wide from now on.
  void Reset(int columns);
  // The text changed from byte `offset` (of the PromptedText) on: rows that
  // start before it stay.
  void Invalidate(size_t offset);

  int columns() const { return columns_; }

  // Lays out rows until `rows` of them are known or the text ends; returns
  // how many are known.
  size_t LayOutRows(const PromptedText& content, size_t rows);
  // All rows are known.
  bool complete() const { return complete_; }

  // The row where offset `at` is drawn (laid out as far as needed).
  size_t RowOf(const PromptedText& content, size_t at);
  // The column where offset `at` of row `row` is drawn.
  int ColumnAt(const PromptedText& content, size_t row, size_t at) const;
  // Where row `row` starts; the row must be known.
  size_t start(const PromptedText& content, size_t row) const;

 private:
  // A row's start kept.
  struct Mark {
    size_t row;
    size_t offset;
  };

  // Lays out the row after the last known one, if there is one.
  bool LayOneMore(const PromptedText& content);
  // The last mark at or before row `row`, or before offset `at`.
  const Mark& MarkOfRow(size_t row) const;
  const Mark& MarkBefore(size_t at) const;

  int columns_ = 1;
  std::vector<Mark> marks_ = {{0, 0}};  // ascending, the first row's first
  size_t rows_ = 1;                     // rows known
  size_t last_start_ = 0;               // where the last known row starts
  bool complete_ = false;               // the last known row is the last row
};

}  // namespace commitform

#endif  // COMMITFORM_LINE_EDITOR_LINE_LAYOUT_H_
