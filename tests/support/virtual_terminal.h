#ifndef COMMITFORM_TESTS_SUPPORT_VIRTUAL_TERMINAL_H_
#define COMMITFORM_TESTS_SUPPORT_VIRTUAL_TERMINAL_H_

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "line_editor/char_width.h"

// How the terminal reports bytes it does not understand: as a test failure,
// or (where no test framework is linked, as in a fuzz target) as the caller
// defines it before including this header. `message` is a stream insertion.
#ifndef COMMITFORM_TERMINAL_FAILURE
#include <gtest/gtest.h>
#define COMMITFORM_TERMINAL_FAILURE(message) ADD_FAILURE() << message
#endif

namespace commitform {

struct Position {
  int row = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(row " << p.row << ", column " << p.column << ")";
}

// A terminal as current terminals keep it: a window of rows of cells over a
// scrollback, autowrap with the pending-wrap state, wide characters that never
// straddle two rows, a line feed on the last row that scrolls the window's
// first row into the scrollback, and re-wrapping of the text when the width
// changes. Understands exactly what the line renderer may send (CR, LF,
// printable UTF-8, the sequences ESC [ n A/B/C/D/J/L/M, ESC [ K and
// ESC [ H, and the attributes ESC [ n m that set and reset reverse video,
// dim and the colour of the characters, one at a time); anything else fails
// the test. Each cell keeps the attributes it was written with (Styles). Like
// several terminals, it moves the window's rows into the scrollback when the
// whole window is cleared (an erase below from its first cell, or of all of
// it).
class VirtualTerminal {
 public:
  // High enough that nothing a test draws reaches the scrollback.
  static constexpr int kTall = 10000;

  explicit VirtualTerminal(int columns, int rows = kTall)
      : columns_(columns), height_(rows) {}

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const unsigned char c = static_cast<unsigned char>(bytes[0]);
      if (c == '\x1b') {
        bytes.remove_prefix(Escape(bytes));
        continue;
      }
      if (c == '\r') {
        column_ = 0;
        pending_ = false;
      } else if (c == '\n') {
        pending_ = false;
        LineFeed();
      } else if (c < 0x20 || c == 0x7F) {
        COMMITFORM_TERMINAL_FAILURE("control byte " << static_cast<int>(c));
      } else {
        Utf8Char ch = DecodeUtf8(bytes);
        if (ch.kind != Utf8Char::Kind::kValid) {
          COMMITFORM_TERMINAL_FAILURE("invalid UTF-8 written");
          return;
        }
        Print(std::string(bytes.substr(0, ch.length)),
              CharWidth(ch.code_point));
        bytes.remove_prefix(ch.length);
        continue;
      }
      bytes.remove_prefix(1);
    }
  }

  // The text of each row of the window, without the blanks at its end; empty
  // rows at the end are left out.
  std::vector<std::string> Screen() const {
    return Texts(top_, top_ + height_);
  }
  // The rows scrolled out of the window, oldest first.
  std::vector<std::string> Scrollback() const {
    std::vector<std::string> rows;
    for (int r = 0; r < top_; ++r) rows.push_back(Text(r));
    return rows;
  }

  // The attributes of the cells of each row of the window, one letter a
  // cell (a wide character's two alike): ' ' none, 'r' reverse video, 'd'
  // dim, or the digit n of the colour 3n; without the blanks at the end,
  // and empty rows at the end left out.
  std::vector<std::string> Styles() const {
    return StyleRows(top_, top_ + height_);
  }
  std::vector<std::string> ScrollbackStyles() const {
    return StyleRows(0, top_);
  }
  int scrollback_rows() const { return top_; }

  // Where the cursor shows in the window; at a pending wrap, on the last
  // column.
  Position cursor() const { return {row_ - top_, column_}; }
  bool pending_wrap() const { return pending_; }
  // Where the last character printed went (its first cell), in the window.
  Position last_placed() const {
    return {last_placed_.row - top_, last_placed_.column};
  }

  // The window becomes `columns` by `rows`: each line is wrapped anew and the
  // cursor stays on the same cell of its line. The window's first row stays
  // where the old one's first cell went, moved down as far as needed to keep
  // the cursor's row in the window.
  void Resize(int columns, int rows) {
    VirtualTerminal wider(columns, kTall * 4);
    std::optional<Position> cursor;
    std::optional<int> top;
    for (size_t r = 0; r < rows_.size(); ++r) {
      if (r > 0) wider.Write("\r\n");
      // One line: this row and those it wrapped into, without the blanks a
      // wide character left at a row's end.
      std::vector<Cell> line;
      std::optional<size_t> cursor_cell;
      constexpr size_t kNoCell = static_cast<size_t>(-1);
      size_t top_cell = kNoCell;  // where the window's first row starts
      for (;; ++r) {
        const Row& row = rows_[r];
        if (static_cast<int>(r) == top_) top_cell = line.size();
        if (static_cast<int>(r) == row_) {
          int before = pending_ ? columns_ : column_;
          for (int c = 0; c < before && c < static_cast<int>(row.cells.size());
               ++c) {
            if (row.cells[c].padding) --before;
          }
          cursor_cell = line.size() + before;
        }
        for (const Cell& cell : row.cells) {
          if (!cell.padding) line.push_back(cell);
        }
        if (!row.wrapped || r + 1 == rows_.size()) break;
      }
      if (!cursor_cell) {
        // Blanks at the end of a line are no part of it.
        while (!line.empty() && line.back().text.empty() &&
               !line.back().right_half) {
          line.pop_back();
        }
      }
      const size_t cells = std::max(line.size(), cursor_cell.value_or(0) + 1);
      for (size_t i = 0; i <= cells; ++i) {
        // Where cell i goes: a wide character that does not fit starts the
        // next row.
        const bool wide_here = i + 1 < line.size() && line[i + 1].right_half;
        const bool wraps =
            wider.pending_ ||
            (wide_here && wider.column_ == columns - 1 && columns > 1);
        const Position next = wraps ? Position{wider.row_ + 1, 0}
                                    : Position{wider.row_, wider.column_};
        if (cursor_cell && i == *cursor_cell) cursor = next;
        if (top_cell != kNoCell && i == std::min(top_cell, line.size())) {
          top = next.row;
          top_cell = kNoCell;
        }
        if (i >= line.size()) {
          wider.style_ = {};
          if (cursor_cell && i < *cursor_cell) wider.Write(" ");
          continue;
        }
        if (line[i].right_half) continue;
        bool wide = i + 1 < line.size() && line[i + 1].right_half;
        wider.style_ = line[i].style;
        wider.Print(line[i].text.empty() ? " " : line[i].text, wide ? 2 : 1);
      }
    }
    wider.style_ = style_;
    wider.height_ = rows;
    wider.top_ = std::max(top.value_or(0), 0);
    if (cursor) {
      wider.row_ = cursor->row;
      wider.column_ = std::min(cursor->column, columns - 1);
      wider.pending_ = false;
    }
    wider.top_ = std::min(wider.top_, wider.row_);
    wider.top_ = std::max(wider.top_, wider.row_ - rows + 1);
    if (static_cast<int>(wider.rows_.size()) > wider.top_ + rows) {
      wider.rows_.resize(wider.top_ + rows);
    }
    *this = wider;
  }

 private:
  struct Style {
    bool reverse = false;
    bool dim = false;
    int colour = 0;  // 31 to 37, or 0: the default

    char Letter() const {
      if (reverse) return 'r';
      if (colour != 0) return static_cast<char>('0' + colour - 30);
      return dim ? 'd' : ' ';
    }
  };
  struct Cell {
    std::string text;         // empty: blank
    bool right_half = false;  // the second cell of a wide character
    bool padding = false;     // left blank by a wide character that wrapped
    Style style = {};
  };
  struct Row {
    std::vector<Cell> cells;
    bool wrapped = false;  // the text goes on in the next row
  };

  Row& RowAt(int r) {
    while (static_cast<int>(rows_.size()) <= r) {
      rows_.push_back(Row{std::vector<Cell>(columns_), false});
    }
    return rows_[r];
  }
  Cell& At(int row, int column) { return RowAt(row).cells[column]; }

  std::string Text(int r) const {
    std::string text;
    if (r >= static_cast<int>(rows_.size())) return text;
    for (const Cell& cell : rows_[r].cells) {
      if (!cell.right_half) text += cell.text.empty() ? " " : cell.text;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> StyleRows(int from, int to) const {
    std::vector<std::string> rows;
    for (int r = from; r < to && r < static_cast<int>(rows_.size()); ++r) {
      std::string letters;
      for (const Cell& cell : rows_[r].cells) {
        letters.push_back(cell.style.Letter());
      }
      letters.erase(letters.find_last_not_of(' ') + 1);
      rows.push_back(letters);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  std::vector<std::string> Texts(int from, int to) const {
    std::vector<std::string> rows;
    for (int r = from; r < to && r < static_cast<int>(rows_.size()); ++r) {
      rows.push_back(Text(r));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // The rows of the window up to its last one in use go into the
  // scrollback; the window is left empty, the cursor on the same row of it.
  void ScrollWindowOut() {
    int used = static_cast<int>(rows_.size()) - top_;
    while (used > 0 && Text(top_ + used - 1).empty()) --used;
    rows_.resize(top_ + used);
    top_ += used;
    row_ += used;
    RowAt(row_);
  }

  // Down a row; on the window's last row the window scrolls.
  void LineFeed() {
    if (row_ == top_ + height_ - 1) ++top_;
    ++row_;
    RowAt(row_);
  }

  void Print(const std::string& text, int width) {
    if (width == 0) {
      // A combining mark joins the character before it.
      int column = pending_ ? columns_ - 1 : std::max(column_ - 1, 0);
      if (At(row_, column).right_half && column > 0) --column;
      At(row_, column).text += text;
      return;
    }
    if (pending_) {
      RowAt(row_).wrapped = true;
      LineFeed();
      column_ = 0;
      pending_ = false;
    }
    if (width == 2 && column_ == columns_ - 1 && columns_ > 1) {
      At(row_, column_) = Cell{"", false, true};
      RowAt(row_).wrapped = true;
      LineFeed();
      column_ = 0;
    }
    At(row_, column_) = Cell{text, false, false, style_};
    if (width == 2 && column_ + 1 < columns_) {
      At(row_, column_ + 1) = Cell{"", true, false, style_};
    }
    last_placed_ = {row_, column_};
    column_ += width;
    if (column_ >= columns_) {
      column_ = columns_ - 1;
      pending_ = true;
    }
  }

  void SetAttribute(int n) {
    if (n == 0) {
      style_ = {};
    } else if (n == 7 || n == 27) {
      style_.reverse = n == 7;
    } else if (n == 2 || n == 22) {
      style_.dim = n == 2;
    } else if ((n >= 31 && n <= 37) || n == 39) {
      style_.colour = n == 39 ? 0 : n;
    } else {
      COMMITFORM_TERMINAL_FAILURE("ESC[" << n << "m");
    }
  }

  // Carries out the sequence at the start of `bytes`; returns its length.
  size_t Escape(std::string_view bytes) {
    size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (bytes.size() < 2 || bytes[1] != '[' || end == bytes.size()) {
      COMMITFORM_TERMINAL_FAILURE("unexpected escape sequence");
      return bytes.size();
    }
    std::string_view digits = bytes.substr(2, end - 2);
    const int n = digits.empty() ? 0 : std::stoi(std::string(digits));
    const int count = std::max(n, 1);
    const int bottom = top_ + height_ - 1;
    if (bytes[end] == 'm') {
      // Attributes leave the cursor as it is, a pending wrap too.
      SetAttribute(n);
      return end + 1;
    }
    pending_ = false;
    switch (bytes[end]) {
      case 'A':
        row_ = std::max(row_ - count, top_);
        break;
      case 'B':
        row_ = std::min(row_ + count, bottom);
        break;
      case 'C':
        column_ = std::min(column_ + count, columns_ - 1);
        break;
      case 'D':
        column_ = std::max(column_ - count, 0);
        break;
      case 'H':
        if (!digits.empty()) COMMITFORM_TERMINAL_FAILURE("ESC[" << n << "H");
        row_ = top_;
        column_ = 0;
        break;
      case 'J':
        if (n != 0 && n != 2) COMMITFORM_TERMINAL_FAILURE("ESC[" << n << "J");
        if (n == 2 || (row_ == top_ && column_ == 0)) {
          // Clearing the whole window moves what it shows into the
          // scrollback, as several terminals do.
          ScrollWindowOut();
          break;
        }
        if (static_cast<int>(rows_.size()) > row_ + 1) rows_.resize(row_ + 1);
        for (int c = column_; c < columns_; ++c) At(row_, c) = Cell{};
        RowAt(row_).wrapped = false;
        break;
      case 'K':
        if (!digits.empty()) COMMITFORM_TERMINAL_FAILURE("ESC[" << n << "K");
        for (int c = column_; c < columns_; ++c) At(row_, c) = Cell{};
        RowAt(row_).wrapped = false;
        break;
      case 'L':
        // Blank rows in at the cursor's; the window's last rows drop out.
        RowAt(row_);
        rows_.insert(rows_.begin() + row_, std::min(count, bottom - row_ + 1),
                     Row{std::vector<Cell>(columns_), false});
        if (static_cast<int>(rows_.size()) > bottom + 1) {
          rows_.resize(bottom + 1);
        }
        break;
      case 'M':
        // The cursor's row and those below it out; blank rows come in at
        // the window's bottom.
        if (row_ < static_cast<int>(rows_.size())) {
          rows_.erase(
              rows_.begin() + row_,
              rows_.begin() +
                  std::min<int>(row_ + count, static_cast<int>(rows_.size())));
        }
        break;
      default:
        COMMITFORM_TERMINAL_FAILURE("unexpected sequence ending in "
                                    << bytes[end]);
    }
    RowAt(row_);
    return end + 1;
  }

  int columns_;
  int height_;
  std::vector<Row> rows_ = {Row{std::vector<Cell>(columns_), false}};
  int top_ = 0;  // the window's first row
  int row_ = 0;  // the cursor's, counted like top_
  int column_ = 0;
  bool pending_ = false;
  Position last_placed_;
  Style style_;  // what characters are written with
};

}  // namespace commitform

#endif  // COMMITFORM_TESTS_SUPPORT_VIRTUAL_TERMINAL_H_
