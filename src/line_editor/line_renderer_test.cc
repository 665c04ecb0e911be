#include "line_editor/line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_editor/char_width.h"
#include "line_editor/edit_model.h"
#include "line_editor/key_decoder.h"

namespace commitform {
namespace {

struct Position {
  int row = 0;
  int column = 0;
  bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(row " << p.row << ", column " << p.column << ")";
}

// A terminal screen as current terminals keep it: rows of cells, autowrap
// with the pending-wrap state, wide characters that never straddle two rows,
// and re-wrapping of the text when the width changes. Understands exactly
// what the renderer may send; anything else fails the test.
class VirtualTerminal {
 public:
  explicit VirtualTerminal(int columns) : columns_(columns) { rows_.resize(1); }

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
        NextRow();
      } else if (c < 0x20 || c == 0x7F) {
        ADD_FAILURE() << "control byte " << static_cast<int>(c);
      } else {
        Utf8Char ch = DecodeUtf8(bytes);
        if (ch.kind != Utf8Char::Kind::kValid) {
          ADD_FAILURE() << "invalid UTF-8 written";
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

  // The text of each row, without the blanks at its end; empty rows at the
  // end are left out.
  std::vector<std::string> Screen() const {
    std::vector<std::string> screen;
    for (const Row& row : rows_) {
      std::string text;
      for (const Cell& cell : row.cells) {
        if (!cell.right_half) text += cell.text.empty() ? " " : cell.text;
      }
      text.erase(text.find_last_not_of(' ') + 1);
      screen.push_back(text);
    }
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
  }

  // Where the cursor shows; at a pending wrap, on the last column.
  Position cursor() const { return {row_, column_}; }
  bool pending_wrap() const { return pending_; }
  // Where the last character printed went (its first cell).
  Position last_placed() const { return last_placed_; }

  // The window gets `columns` wide: each line is wrapped anew, and the
  // cursor stays on the same cell of its line.
  void Resize(int columns) {
    VirtualTerminal wider(columns);
    std::optional<Position> cursor;
    bool first_line = true;
    for (size_t r = 0; r < rows_.size(); ++r) {
      if (!first_line) wider.Write("\r\n");
      first_line = false;
      // One line: this row and those it wrapped into.
      size_t cells_before = 0;  // of the line, in the rows before
      size_t cursor_cell = 0;
      bool cursor_here = false;
      std::vector<Cell> line;
      for (;; ++r) {
        const Row& row = rows_[r];
        if (static_cast<int>(r) == row_) {
          cursor_here = true;
          cursor_cell = cells_before + (pending_ ? columns_ : column_);
        }
        for (const Cell& cell : row.cells) {
          if (!cell.padding) line.push_back(cell);
        }
        cells_before += row.cells.size();
        if (!row.wrapped || r + 1 == rows_.size()) break;
      }
      if (!cursor_here) {
        // Blanks at the end of a line are no part of it.
        while (!line.empty() && line.back().text.empty() &&
               !line.back().right_half) {
          line.pop_back();
        }
      }
      for (size_t i = 0; i < std::max(line.size(), cursor_cell + 1); ++i) {
        if (cursor_here && i == cursor_cell) {
          // Where the next character would go.
          cursor = wider.pending_ ? Position{wider.row_ + 1, 0}
                                  : Position{wider.row_, wider.column_};
        }
        if (i >= line.size()) {
          if (cursor_here && i < cursor_cell) wider.Write(" ");
          continue;
        }
        if (line[i].right_half) continue;
        bool wide = i + 1 < line.size() && line[i + 1].right_half;
        wider.Print(line[i].text.empty() ? " " : line[i].text, wide ? 2 : 1);
      }
    }
    *this = wider;
    if (cursor) {
      while (static_cast<int>(rows_.size()) <= cursor->row) NewRow();
      row_ = cursor->row;
      column_ = std::min(cursor->column, columns_ - 1);
      pending_ = false;
    }
  }

 private:
  struct Cell {
    std::string text;         // empty: blank
    bool right_half = false;  // the second cell of a wide character
    bool padding = false;     // left blank by a wide character that wrapped
  };
  struct Row {
    std::vector<Cell> cells;
    bool wrapped = false;  // the text goes on in the next row
  };

  void NewRow() { rows_.push_back(Row{std::vector<Cell>(columns_), false}); }

  void NextRow() {
    ++row_;
    if (row_ == static_cast<int>(rows_.size())) NewRow();
  }

  Cell& At(int row, int column) {
    Row& r = rows_[row];
    if (r.cells.empty()) r.cells.resize(columns_);
    return r.cells[column];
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
      rows_[row_].wrapped = true;
      NextRow();
      column_ = 0;
      pending_ = false;
    }
    if (width == 2 && column_ == columns_ - 1 && columns_ > 1) {
      At(row_, column_) = Cell{"", false, true};
      rows_[row_].wrapped = true;
      NextRow();
      column_ = 0;
    }
    At(row_, column_) = Cell{text, false, false};
    if (width == 2 && column_ + 1 < columns_) {
      At(row_, column_ + 1) = Cell{"", true, false};
    }
    last_placed_ = {row_, column_};
    column_ += width;
    if (column_ >= columns_) {
      column_ = columns_ - 1;
      pending_ = true;
    }
  }

  // Carries out the sequence at the start of `bytes`; returns its length.
  size_t Escape(std::string_view bytes) {
    size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (bytes.size() < 2 || bytes[1] != '[' || end == bytes.size()) {
      ADD_FAILURE() << "unexpected escape sequence";
      return bytes.size();
    }
    std::string_view digits = bytes.substr(2, end - 2);
    int n = digits.empty() ? 0 : std::stoi(std::string(digits));
    pending_ = false;
    switch (bytes[end]) {
      case 'A':
        row_ = std::max(row_ - std::max(n, 1), 0);
        break;
      case 'B':
        // Down, never past the last row there is.
        row_ =
            std::min(row_ + std::max(n, 1), static_cast<int>(rows_.size()) - 1);
        break;
      case 'C':
        column_ = std::min(column_ + std::max(n, 1), columns_ - 1);
        break;
      case 'H':
        EXPECT_TRUE(digits.empty());
        row_ = column_ = 0;
        break;
      case 'J':
        EXPECT_TRUE(n == 0 || n == 2) << "ESC[" << n << "J";
        if (n == 2) {
          for (Row& row : rows_) row = Row{std::vector<Cell>(columns_), false};
          break;
        }
        rows_.resize(row_ + 1);
        for (int c = column_; c < columns_; ++c) At(row_, c) = Cell{};
        rows_[row_].wrapped = false;
        break;
      default:
        ADD_FAILURE() << "unexpected sequence ending in " << bytes[end];
    }
    return end + 1;
  }

  int columns_;
  std::vector<Row> rows_;
  int row_ = 0;
  int column_ = 0;
  bool pending_ = false;
  Position last_placed_;
};

// A window high enough for every answer drawn in it.
ScreenSize Tall(int columns) { return {columns, 1000}; }

// The prompts of the program: the one of the short description, and the one
// of the breaking change, wider than 80 columns.
constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
constexpr std::string_view kBreakingPrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";

// What the questions before left on the screen; a redraw must not touch it.
constexpr std::string_view kEarlier = "选择或输入一个提交类型(必填): 1\r\n\r\n";

// What the screen must show: the earlier lines, prompt and text as the
// terminal shows them when written out, and the cursor where the character
// after it is (or would be) drawn.
struct Expected {
  std::vector<std::string> screen;
  Position cursor;
};

Expected Written(std::string_view prompt, std::string_view text, size_t cursor,
                 int columns) {
  VirtualTerminal whole(columns);
  whole.Write(kEarlier);
  whole.Write(prompt);
  whole.Write(text);
  VirtualTerminal before(columns);
  before.Write(kEarlier);
  before.Write(prompt);
  before.Write(text.substr(0, cursor));
  if (cursor < text.size()) {
    before.Write(text.substr(cursor, DecodeUtf8(text.substr(cursor)).length));
  } else {
    before.Write("X");
  }
  return {whole.Screen(), before.last_placed()};
}

// One question at a terminal: the editor, the renderer and the screen.
struct Session {
  Session(std::string_view prompt, int columns)
      : prompt(prompt),
        terminal(columns),
        editor(&history, EditOptions{}),
        renderer(prompt) {
    terminal.Write(kEarlier);
    terminal.Write(prompt);
  }

  // Presses the keys one by one, checking the screen after each.
  void Press(std::string_view keys, int columns) {
    KeyDecoder decoder;
    size_t key_start = 0;
    // Byte by byte, so that each character typed is a key of its own.
    for (size_t i = 0; i < keys.size(); ++i) {
      decoder.Feed(keys.substr(i, 1));
      while (std::optional<DecodedKey> key = decoder.Next()) {
        std::string_view bytes = keys.substr(key_start, i + 1 - key_start);
        key_start = i + 1;
        switch (editor.Apply(*key)) {
          case EditModel::Outcome::kRedraw:
            terminal.Write(renderer.Update(editor.text(), editor.cursor(), 0,
                                           Tall(columns)));
            break;
          default:
            continue;
        }
        Expected want =
            Written(prompt, editor.text(), editor.cursor(), columns);
        ASSERT_EQ(terminal.Screen(), want.screen)
            << "at " << columns << " columns, after key " << bytes;
        ASSERT_EQ(terminal.cursor(), want.cursor)
            << "at " << columns << " columns, after key " << bytes;
      }
    }
  }

  std::string_view prompt;
  VirtualTerminal terminal;
  History history;
  EditModel editor;
  LineRenderer renderer;
};

std::string Repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// A long answer typed, then edited across its wraps: the screen shows exactly
// the text, and the cursor stands where the editor has it, after every key.
TEST(LineRendererTest, KeepsAWrappedAnswerRightThroughEdits) {
  const std::string left = "\x1b[D";
  const std::string keys =
      "修复登录页面在网络缓慢时超时的问题并补充重试逻辑与日志记录 retry "
      "after timeout" +
      Repeat(left, 21) + "\x7F\x7F录入" + "\x01" + Repeat("\x1b[1;5C", 2) +
      Repeat("\x1b[C", 7) + "\x17" + "一二三四五六七八九十" + "\x05" +
      Repeat("\x7F", 3) + "\x1b[H" + "\x1b[3~\x1b[3~" + "\x0B" + "全新的回答" +
      "\x15";
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int columns : {80, 33, 30, 10, 9, 3, 2, 1}) {
      SCOPED_TRACE(std::string(prompt) + " at " + std::to_string(columns));
      Session session(prompt, columns);
      session.Press(keys, columns);
    }
  }
}

TEST(LineRendererTest, WrapsAsTheTerminalDoes) {
  // The prompt is 6 columns wide, each character of the text 2.
  struct Case {
    int columns;
    size_t cursor;
    std::vector<std::string> screen;
    Position position;  // of the cursor, from the prompt's row
  };
  const std::string text = "修复登录";
  const Case kCases[] = {
      // Fills the first row exactly: the cursor at the end goes to the next.
      {8, text.size(), {"问题: 修", "复登录"}, {1, 6}},
      {10, text.size(), {"问题: 修复", "登录"}, {1, 4}},
      {10, 6, {"问题: 修复", "登录"}, {1, 0}},
      {14, text.size(), {"问题: 修复登录"}, {1, 0}},
      // A wide character that does not fit leaves the last column blank.
      {9, text.size(), {"问题: 修", "复登录"}, {1, 6}},
      {9, 3, {"问题: 修", "复登录"}, {1, 0}},
      {7, 0, {"问题:", "修复登", "录"}, {1, 0}},
  };
  for (const Case& c : kCases) {
    VirtualTerminal terminal(c.columns);
    terminal.Write("问题: ");
    LineRenderer renderer("问题: ");
    terminal.Write(renderer.Update(text, c.cursor, 0, Tall(c.columns)));
    EXPECT_EQ(terminal.Screen(), c.screen) << c.columns << " columns";
    EXPECT_EQ(terminal.cursor(), c.position) << c.columns << " columns";
  }
}

// After Enter the screen is as after the terminal's own echo of the line:
// text and cursor as written out, then a carriage return and line feed.
TEST(LineRendererTest, FinishesAsTheEchoOfEnterDoes) {
  struct Case {
    std::string_view prompt;
    std::string text;
    size_t cursor;
    int columns;
  };
  const std::string answer = "修复登录超时";
  const Case kCases[] = {
      {"问题: ", answer, answer.size(), 80},
      {"问题: ", answer, 3, 80},
      {"问题: ", answer, 0, 18},  // exactly fills the row
      {"问题: ", answer, 3, 9},   // fills rows, a blank in the first
      {"问题: ", answer, 6, 6},   // the prompt fills its row
      {"问题: ", "", 0, 6},       // and nothing typed
      {"问题: ", "", 0, 80},
      {kBreakingPrompt, answer, 0, 80},
      {kBreakingPrompt, answer + answer + answer + answer, 9, 80},
      {kBreakingPrompt, "", 0, 80},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.prompt) + c.text + " at " +
                 std::to_string(c.columns));
    VirtualTerminal terminal(c.columns);
    terminal.Write(kEarlier);
    terminal.Write(c.prompt);
    LineRenderer renderer(c.prompt);
    if (!c.text.empty()) {
      terminal.Write(renderer.Update(c.text, c.cursor, 0, Tall(c.columns)));
    }
    terminal.Write(renderer.Finish(c.text, Tall(c.columns)));

    VirtualTerminal echoed(c.columns);
    echoed.Write(kEarlier);
    echoed.Write(c.prompt);
    echoed.Write(c.text);
    echoed.Write("\r\n");
    EXPECT_EQ(terminal.Screen(), echoed.Screen());
    EXPECT_EQ(terminal.cursor(), echoed.cursor());
    EXPECT_FALSE(terminal.pending_wrap());
  }
}

// The width is read again at each redraw; the terminal has re-wrapped what it
// shows in between.
TEST(LineRendererTest, RedrawsRightAfterTheWindowChangesWidth) {
  const std::string keys =
      "修复登录页面在网络缓慢时超时的问题并补充重试逻辑与日志记录以及" +
      Repeat("\x1b[D", 5);
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int resized : {50, 120, 33, 13}) {
      SCOPED_TRACE(std::string(prompt) + " to " + std::to_string(resized));
      Session session(prompt, 80);
      session.Press(keys, 80);
      session.terminal.Resize(resized);
      session.Press("\x1b[D!\x7F\x05", resized);
    }
  }
}

// An answer that ends exactly at the end of a row leaves the cursor at the
// start of the next one; after a resize that row must still belong to the
// answer's line, or the redraw starts one row off.
TEST(LineRendererTest, RedrawsRightAfterAResizeFromAFullRow) {
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int columns : {40, 33}) {
      std::string text = "修复登录模块在网络很慢时超时";
      for (;;) {
        VirtualTerminal probe(columns);
        probe.Write(prompt);
        probe.Write(text);
        if (probe.pending_wrap()) break;
        text += "a";
      }
      for (int resized : {columns + 12, columns - 7}) {
        SCOPED_TRACE(std::string(prompt) + " at " + std::to_string(columns) +
                     " to " + std::to_string(resized));
        Session session(prompt, columns);
        session.Press(text, columns);
        session.terminal.Resize(resized);
        session.Press("?\x1b[D", resized);
      }
    }
  }
}

// Cut short with the cursor anywhere in a wrapped answer, the cursor goes to
// where writing the prompt and the answer would leave it, and the screen
// stays as it was.
TEST(LineRendererTest, MovesToTheEndWithoutDrawing) {
  const std::string text = "修复登录模块在网络很慢时超时退出的问题并补充测试ab";
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int columns : {80, 40, 33, 9}) {
      for (size_t cursor :
           {size_t{0}, size_t{6}, text.size() - 1, text.size()}) {
        SCOPED_TRACE(std::string(prompt) + " at " + std::to_string(columns) +
                     ", cursor " + std::to_string(cursor));
        VirtualTerminal terminal(columns);
        terminal.Write(kEarlier);
        terminal.Write(prompt);
        LineRenderer renderer(prompt);
        terminal.Write(renderer.Update(text, cursor, 0, Tall(columns)));
        const std::vector<std::string> drawn = terminal.Screen();
        VirtualTerminal want(columns);
        want.Write(kEarlier);
        want.Write(prompt);
        want.Write(text);
        Position end = want.cursor();
        if (want.pending_wrap()) end = {end.row + 1, 0};

        terminal.Write(renderer.ToEnd(Tall(columns)));
        EXPECT_EQ(terminal.Screen(), drawn);
        EXPECT_EQ(terminal.cursor(), end);
      }
    }
  }
}

TEST(LineRendererTest, DrawsAnewOnTheCurrentRow) {
  const std::string text = "修复登录超时问题";
  for (int columns : {80, 20, 9}) {
    VirtualTerminal terminal(columns);
    terminal.Write(kEarlier);
    terminal.Write(kSubjectPrompt);
    LineRenderer renderer(kSubjectPrompt);
    terminal.Write(renderer.Update(text, text.size(), 0, Tall(columns)));
    // As after the program was stopped and resumed: the shell wrote a line.
    terminal.Write("\r\n[1]+  Stopped\r\n");
    VirtualTerminal want = terminal;
    want.Write(kSubjectPrompt);
    want.Write(text);
    VirtualTerminal before_cursor = terminal;
    before_cursor.Write(kSubjectPrompt);
    before_cursor.Write("修复");

    terminal.Write(renderer.DrawAnew(text, 6, Tall(columns)));
    // Then a key as usual.
    terminal.Write(renderer.Update(text, 3, 0, Tall(columns)));
    EXPECT_EQ(terminal.Screen(), want.Screen()) << columns;
    EXPECT_EQ(terminal.cursor(), before_cursor.last_placed()) << columns;
  }
}

TEST(LineRendererTest, ClearsTheScreenAndDrawsAtTheTop) {
  const std::string text = "修复登录超时问题";
  for (int columns : {80, 20}) {
    VirtualTerminal terminal(columns);
    terminal.Write(kEarlier);
    terminal.Write(kBreakingPrompt);
    LineRenderer renderer(kBreakingPrompt);
    terminal.Write(renderer.Update(text, text.size(), 0, Tall(columns)));
    terminal.Write(renderer.ClearScreen(text, 3, Tall(columns)));
    terminal.Write(renderer.Update(text, 0, 0, Tall(columns)));

    // The earlier lines are gone: the prompt starts on the first row.
    VirtualTerminal top(columns);
    top.Write(kBreakingPrompt);
    top.Write(text);
    EXPECT_EQ(terminal.Screen(), top.Screen()) << columns;
    VirtualTerminal before_cursor(columns);
    before_cursor.Write(kBreakingPrompt);
    before_cursor.Write("修");
    EXPECT_EQ(terminal.cursor(), before_cursor.last_placed()) << columns;
  }
}

}  // namespace
}  // namespace commitform
