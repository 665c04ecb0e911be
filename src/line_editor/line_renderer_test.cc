#include "line_editor/line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "line_editor/char_width.h"
#include "support/virtual_terminal.h"

namespace commitform {
namespace {

constexpr size_t kUnchanged = std::string_view::npos;

// The prompts of the program: the one of the short description, and the one
// of the breaking change, wider than 80 columns.
constexpr std::string_view kSubjectPrompt = "对本次提交进行简短描述(必填): ";
constexpr std::string_view kBreakingPrompt =
    "如果当前代码版本与上一版本不兼容, "
    "对变动、变动的理由及迁移的方法进行描述(选填): ";

// What the questions before left on the screen; a redraw must not touch it.
constexpr std::string_view kEarlier = "选择或输入一个提交类型(必填): 1\r\n\r\n";

// A window high enough for every answer drawn in it.
ScreenSize Tall(int columns) { return {columns, VirtualTerminal::kTall}; }

// `count` different Chinese characters, as a long answer holds them.
std::string ChineseText(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const char32_t cp = 0x4E00 + static_cast<char32_t>((i * 37) % 0x5000);
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string AsciiText(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
  }
  return out;
}

// How the text is drawn besides its characters: marked as a suggestion, and
// with a note on its first row.
struct Look {
  bool marked = false;
  std::function<RowNote(std::string_view)> note;
};

// A note that changes with every edit, and its tone with the text's length.
RowNote CountingNote(std::string_view text) {
  const size_t n = text.size();
  return {std::to_string(n), n < 20   ? RowNote::Tone::kPlain
                             : n < 60 ? RowNote::Tone::kWarning
                                      : RowNote::Tone::kAlarm};
}

// Writes `text` out as the renderer lays it out: a line break starts a new
// row (a row of its own after a full row, unless `echo`: the terminal's own
// echo of a typed line adds none), a tab is spaces to the next multiple of 8
// columns of the row. `marked`: each character in reverse video.
void WriteOut(VirtualTerminal& terminal, std::string_view text, int columns,
              bool echo = false, bool marked = false) {
  const auto put = [&](std::string_view drawn) {
    if (marked) terminal.Write("\x1b[7m");
    terminal.Write(drawn);
    if (marked) terminal.Write("\x1b[27m");
  };
  while (!text.empty()) {
    if (text[0] == '\n') {
      terminal.Write(terminal.pending_wrap() && !echo ? " \r\n" : "\r\n");
      text.remove_prefix(1);
    } else if (text[0] == '\t') {
      const int column = terminal.pending_wrap() ? 0 : terminal.cursor().column;
      put(std::string(std::min(8 - column % 8, columns - column), ' '));
      text.remove_prefix(1);
    } else {
      const size_t length = DecodeUtf8(text).length;
      put(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
}

// Prompt and text written out from the top of a terminal: its rows, where
// the character at `cursor` is (or would be) drawn, and where the one before
// it went.
struct Reference {
  std::vector<std::string> rows;
  std::vector<std::string> styles;  // as VirtualTerminal::Styles gives them
  Position cursor;
  std::optional<Position> before_cursor;
};

// Puts `note` at the right end of the row the text starts on, where that row
// holds the text's first line whole with two columns to spare.
void AddNote(Reference& reference, std::string_view prompt,
             std::string_view text, int columns, const RowNote& note) {
  const int width = TextWidth(note.text);
  if (width == 0) return;
  VirtualTerminal probe(columns);
  probe.Write(prompt);
  const std::string_view first_line = text.substr(0, text.find('\n'));
  size_t row = probe.cursor().row;
  int end = probe.cursor().column;
  if (first_line.empty()) {
    if (probe.pending_wrap()) {
      ++row;
      end = 0;
    }
  } else {
    // The first character may not fit after the prompt.
    const size_t first = DecodeUtf8(first_line).length;
    WriteOut(probe, first_line.substr(0, first), columns);
    row = probe.last_placed().row;
    WriteOut(probe, first_line.substr(first), columns);
    if (probe.pending_wrap() || probe.cursor().row != static_cast<int>(row)) {
      return;
    }
    end = probe.cursor().column;
  }
  if (end + 2 + width > columns) return;
  std::vector<std::string>& rows = reference.rows;
  std::vector<std::string>& styles = reference.styles;
  if (rows.size() <= row) rows.resize(row + 1);
  if (styles.size() <= row) styles.resize(row + 1);
  rows[row].append(columns - width - TextWidth(rows[row]), ' ');
  rows[row].append(note.text);
  styles[row].resize(columns - width, ' ');
  const char letter = note.tone == RowNote::Tone::kPlain     ? 'd'
                      : note.tone == RowNote::Tone::kWarning ? '3'
                                                             : '1';
  styles[row].append(width, letter);
}

Reference WrittenOut(std::string_view prompt, std::string_view text,
                     size_t cursor, int columns, const Look& look = {}) {
  Reference reference;
  VirtualTerminal whole(columns);
  whole.Write(prompt);
  WriteOut(whole, text, columns, false, look.marked);
  reference.rows = whole.Screen();
  reference.styles = whole.Styles();
  if (look.note) {
    AddNote(reference, prompt, text, columns, look.note(text));
  }
  VirtualTerminal before(columns);
  before.Write(prompt);
  WriteOut(before, text.substr(0, cursor), columns);
  if (cursor > 0 && text[cursor - 1] != '\n') {
    reference.before_cursor = before.last_placed();
  }
  const std::string_view rest = text.substr(cursor);
  if (!rest.empty() && rest[0] != '\n' && rest[0] != '\t') {
    before.Write(rest.substr(0, DecodeUtf8(rest).length));
  } else {
    before.Write("X");
  }
  reference.cursor = before.last_placed();
  return reference;
}

// The rows a terminal shows after `bytes`, up to (not including) the row of
// its cursor.
std::vector<std::string> RowsAbove(std::string_view bytes, int columns) {
  VirtualTerminal terminal(columns);
  terminal.Write(bytes);
  std::vector<std::string> rows = terminal.Screen();
  rows.resize(terminal.cursor().row);
  return rows;
}

std::vector<std::string> Trimmed(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// The window shows the rows of the answer written out around the cursor,
// below what is left of the earlier rows, with the cursor where the written
// out answer has it and the character before it in view; and, unless the
// window changed size (when the terminal itself may push rows out), nothing of
// the answer has gone into the scrollback.
void ExpectShown(const VirtualTerminal& terminal,
                 const std::vector<std::string>& earlier,
                 const std::vector<std::string>& scrolled_by_prompt,
                 std::string_view prompt, std::string_view text, size_t cursor,
                 ScreenSize size, bool resized = false, const Look& look = {}) {
  const Reference want = WrittenOut(prompt, text, cursor, size.columns, look);
  const std::vector<std::string> scrollback = terminal.Scrollback();
  const size_t kept = std::min(scrollback.size(), earlier.size());
  // The earlier rows still in the window stand above the answer.
  const int above = static_cast<int>(earlier.size() - kept);
  const Position at = terminal.cursor();
  const int top = want.cursor.row - (at.row - above);  // answer's first row
  ASSERT_GE(top, 0) << "cursor " << at << ", wanted " << want.cursor;
  EXPECT_EQ(at.column, want.cursor.column) << "cursor " << at;
  if (!resized) {
    // A prompt taller than the window has scrolled rows out itself.
    const std::vector<std::string>& before = std::max(
        earlier, scrolled_by_prompt,
        [](const auto& a, const auto& b) { return a.size() < b.size(); });
    ASSERT_LE(scrollback.size(), before.size()) << "answer in the scrollback";
    EXPECT_TRUE(
        std::equal(scrollback.begin(), scrollback.end(), before.begin()))
        << "answer in the scrollback";
    if (top > 0) {
      EXPECT_EQ(above, 0) << "earlier rows above the answer's middle";
    }
  }
  std::vector<std::string> shown(earlier.begin() + kept, earlier.end());
  for (size_t r = top; r < want.rows.size(); ++r) shown.push_back(want.rows[r]);
  if (static_cast<int>(shown.size()) > size.rows) shown.resize(size.rows);
  EXPECT_EQ(terminal.Screen(), Trimmed(shown));
  // The earlier rows are plain.
  std::vector<std::string> styles(earlier.size() - kept);
  for (size_t r = top; r < want.styles.size(); ++r) {
    styles.push_back(want.styles[r]);
  }
  if (static_cast<int>(styles.size()) > size.rows) styles.resize(size.rows);
  EXPECT_EQ(terminal.Styles(), Trimmed(styles));
  if (want.before_cursor && size.rows >= 2) {
    EXPECT_GE(want.before_cursor->row, top)
        << "the character before the cursor is out of the window";
  }
}

// One answer at a terminal: the text and cursor as an editor keeps them, the
// renderer and the screen. The edits note where the text changed, as the
// editing model does, for the next drawing.
struct Session {
  Session(std::string_view prompt, ScreenSize size)
      : prompt(prompt),
        size(size),
        terminal(size.columns, size.rows),
        renderer(prompt) {
    terminal.Write(kEarlier);
    earlier = RowsAbove(kEarlier, size.columns);
    terminal.Write(prompt);
    scrolled_by_prompt = terminal.Scrollback();
  }

  void Type(std::string_view typed) {
    text.insert(cursor, typed);
    Changed(cursor);
    cursor += typed.size();
  }
  void Left(int times = 1) {
    for (int i = 0; i < times && cursor > 0; ++i) cursor = Before(cursor);
  }
  void Right(int times = 1) {
    for (int i = 0; i < times && cursor < text.size(); ++i) {
      cursor = After(cursor);
    }
  }
  void Home() { cursor = 0; }
  void End() { cursor = text.size(); }
  void Backspace(int times = 1) {
    for (int i = 0; i < times && cursor > 0; ++i) {
      const size_t from = Before(cursor);
      text.erase(from, cursor - from);
      cursor = from;
      Changed(from);
    }
  }
  void Delete(int times = 1) {
    for (int i = 0; i < times && cursor < text.size(); ++i) {
      text.erase(cursor, After(cursor) - cursor);
      Changed(cursor);
    }
  }
  void DeleteToStart() {
    text.erase(0, cursor);
    cursor = 0;
    Changed(0);
  }
  void DeleteToEnd() {
    text.erase(cursor);
    Changed(cursor);
  }

  // Draws what the edits since the last drawing changed; returns the bytes.
  std::string Draw() {
    renderer.MarkText(look.marked);
    renderer.SetNote(look.note);
    std::string bytes = renderer.Update(text, cursor, changed, size);
    changed = kUnchanged;
    terminal.Write(bytes);
    return bytes;
  }
  void Resize(ScreenSize to) {
    size = to;
    terminal.Resize(to.columns, to.rows);
    // Lines the terminal re-wraps.
    earlier = RowsAbove(kEarlier, to.columns);
  }
  void Expect(bool resized = false) const {
    ExpectShown(terminal, earlier, scrolled_by_prompt, prompt, text, cursor,
                size, resized, look);
  }

  size_t Before(size_t at) const {
    do --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return at;
  }
  size_t After(size_t at) const {
    return at + DecodeUtf8(std::string_view(text).substr(at)).length;
  }
  void Changed(size_t at) { changed = std::min(changed, at); }

  std::string_view prompt;
  ScreenSize size;
  VirtualTerminal terminal;
  std::vector<std::string> earlier;
  std::vector<std::string> scrolled_by_prompt;
  LineRenderer renderer;
  std::string text;
  size_t cursor = 0;
  size_t changed = kUnchanged;
  Look look;
};

using Edit = void (*)(Session&);

// A long answer typed, with a tab and line breaks, then edited across its
// rows and lines.
const Edit kEdits[] = {
    [](Session& s) { s.Type("修复登录页面在网络缓慢时超时的问题"); },
    [](Session& s) { s.Type("并补充重试逻辑与日志记录 retry after timeout"); },
    [](Session& s) { s.Left(21); },
    [](Session& s) { s.Backspace(2); },
    [](Session& s) { s.Type("录入"); },
    [](Session& s) { s.Type("\t"); },
    [](Session& s) { s.Home(); },
    [](Session& s) { s.Right(9); },
    [](Session& s) { s.Type("\n"); },
    [](Session& s) { s.Right(7); },
    [](Session& s) { s.Backspace(3); },
    [](Session& s) { s.Type("一二三四五六七八九十"); },
    [](Session& s) { s.End(); },
    [](Session& s) { s.Type("\n\n第三段\tend"); },
    [](Session& s) { s.Left(5); },
    [](Session& s) { s.Backspace(4); },
    [](Session& s) { s.Backspace(3); },
    [](Session& s) { s.Home(); },
    [](Session& s) { s.Delete(2); },
    [](Session& s) { s.Right(3); },
    [](Session& s) { s.DeleteToEnd(); },
    [](Session& s) { s.Type("全新的回答"); },
    [](Session& s) { s.DeleteToStart(); },
    [](Session& s) { s.Type("ab\tc"); },
};

// After every edit, whatever the width, the height and the prompt, the window
// shows exactly the answer around the cursor; also when several edits come
// between two drawings, and with the text marked and a note beside it.
TEST(LineRendererTest, KeepsAnAnswerRightThroughEdits) {
  const ScreenSize kSizes[] = {Tall(80), Tall(33), Tall(30), Tall(10), Tall(9),
                               Tall(3),  Tall(2),  Tall(1),  {80, 3},  {33, 4},
                               {30, 2},  {10, 5},  {9, 7},   {3, 4},   {2, 1}};
  const Look kLooks[] = {
      {}, {true, nullptr}, {false, CountingNote}, {true, CountingNote}};
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (ScreenSize size : kSizes) {
      for (int edits_per_drawing : {1, 3}) {
        for (const Look& look : kLooks) {
          SCOPED_TRACE(std::string(prompt) + " in " +
                       std::to_string(size.columns) + "x" +
                       std::to_string(size.rows) + ", " +
                       std::to_string(edits_per_drawing) + " edits a drawing" +
                       (look.marked ? ", marked" : "") +
                       (look.note ? ", with a note" : ""));
          Session session(prompt, size);
          session.look = look;
          int pending = 0;
          for (size_t i = 0; i < std::size(kEdits); ++i) {
            kEdits[i](session);
            if (++pending < edits_per_drawing && i + 1 < std::size(kEdits)) {
              continue;
            }
            pending = 0;
            session.Draw();
            SCOPED_TRACE("after edit " + std::to_string(i) + ": " +
                         session.text);
            session.Expect();
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

TEST(LineRendererTest, WrapsAsTheTerminalDoes) {
  // The prompt is 6 columns wide, each Chinese character 2.
  struct Case {
    std::string text;
    int columns;
    size_t cursor;
    std::vector<std::string> screen;
    Position position;  // of the cursor, from the prompt's row
  };
  const std::string text = "修复登录";
  const Case kCases[] = {
      // Fills the first row exactly: the cursor at the end goes to the next.
      {text, 8, text.size(), {"问题: 修", "复登录"}, {1, 6}},
      {text, 10, text.size(), {"问题: 修复", "登录"}, {1, 4}},
      {text, 10, 6, {"问题: 修复", "登录"}, {1, 0}},
      {text, 14, text.size(), {"问题: 修复登录"}, {1, 0}},
      // A wide character that does not fit leaves the last column blank.
      {text, 9, text.size(), {"问题: 修", "复登录"}, {1, 6}},
      {text, 9, 3, {"问题: 修", "复登录"}, {1, 0}},
      {text, 7, 0, {"问题:", "修复登", "录"}, {1, 0}},
      // A tab reaches the next multiple of 8 columns of its row; the prompt
      // counts on the first.
      {"a\tb", 80, 3, {"问题: a b"}, {0, 9}},
      {"a\tb", 80, 1, {"问题: a b"}, {0, 7}},
      {"\t\tb", 80, 2, {"问题: " + std::string(10, ' ') + "b"}, {0, 16}},
      {"ab\t\tc", 10, 4, {"问题: ab", "        c"}, {1, 8}},
      // At the row's end a tab fills it; the next character starts a row.
      {"abcd\tx", 12, 5, {"问题: abcd", "x"}, {1, 0}},
      {"abcd\tx", 11, 4, {"问题: abcd", "x"}, {0, 10}},
      {"abcd\tx", 10, 4, {"问题: abcd", "        x"}, {1, 0}},
      {"a\tb", 3, 3, {"问", "题:", " a", "b"}, {3, 1}},
      // A line break starts a new row, after a full row a row of its own.
      {"修复\n登录", 80, 6, {"问题: 修复", "登录"}, {0, 10}},
      {"修复\n登录", 80, 7, {"问题: 修复", "登录"}, {1, 0}},
      {"修复\n登录", 10, 6, {"问题: 修复", "", "登录"}, {1, 0}},
      {"修复\n登录", 10, 7, {"问题: 修复", "", "登录"}, {2, 0}},
      {"\n\n修", 80, 1, {"问题:", "", "修"}, {1, 0}},
      {"\n\n修", 80, 5, {"问题:", "", "修"}, {2, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.columns) + ", cursor " +
                 std::to_string(c.cursor));
    VirtualTerminal terminal(c.columns);
    terminal.Write("问题: ");
    LineRenderer renderer("问题: ");
    terminal.Write(renderer.Update(c.text, c.cursor, 0, Tall(c.columns)));
    EXPECT_EQ(terminal.Screen(), c.screen);
    EXPECT_EQ(terminal.cursor(), c.position);
  }
}

// An answer taller than the window: edited at its start, at its end and in
// its middle, moved through with the cursor, the window always shows the rows
// around the cursor and nothing of the answer reaches the scrollback.
TEST(LineRendererTest, KeepsATallAnswerInTheWindow) {
  struct Case {
    std::string answer;
    ScreenSize size;
  };
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "第" + std::to_string(i) + "行\n";
  const Case kCases[] = {
      {ChineseText(1500), {60, 15}},       {ChineseText(1500), {80, 24}},
      {ChineseText(700), {21, 5}},         {AsciiText(3000), {120, 12}},
      {lines + ChineseText(90), {40, 10}}, {lines, {7, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.size.columns) + "x" +
                 std::to_string(c.size.rows) + ": " + c.answer.substr(0, 30));
    Session session(kSubjectPrompt, c.size);
    session.Type(c.answer);
    session.Draw();
    session.Expect();
    // The answer fills the window: from now on it never scrolls.
    const int scrolled = session.terminal.scrollback_rows();
    auto step = [&](const char* what, Edit edit, int times) {
      for (int i = 0; i < times; ++i) {
        edit(session);
        session.Draw();
        SCOPED_TRACE(std::string(what) + " #" + std::to_string(i));
        session.Expect();
        ASSERT_EQ(session.terminal.scrollback_rows(), scrolled);
      }
    };
    step(
        "home", [](Session& s) { s.Home(); }, 1);
    step(
        "type at the start", [](Session& s) { s.Type("改"); }, 40);
    step(
        "type a line break at the start", [](Session& s) { s.Type("\n"); }, 3);
    step(
        "right", [](Session& s) { s.Right(); }, 200);
    step(
        "next rows", [](Session& s) { s.Right(37); }, 30);
    step(
        "left", [](Session& s) { s.Left(); }, 300);
    step(
        "end", [](Session& s) { s.End(); }, 1);
    step(
        "type at the end", [](Session& s) { s.Type("尾x"); }, 90);
    step(
        "backspace at the end", [](Session& s) { s.Backspace(); }, 200);
    step(
        "left", [](Session& s) { s.Left(11); }, 40);
    step(
        "delete", [](Session& s) { s.Delete(3); }, 20);
    step(
        "paste", [](Session& s) { s.Type(ChineseText(300) + "\n\tx"); }, 2);
    step(
        "home", [](Session& s) { s.Home(); }, 1);
    step(
        "end", [](Session& s) { s.End(); }, 1);
    step(
        "delete to start", [](Session& s) { s.Left(30); }, 1);
    step(
        "delete to start", [](Session& s) { s.DeleteToStart(); }, 1);
    step(
        "type", [](Session& s) { s.Type("新"); }, 3);
  }
}

// Prompt and answer are written out whole on Enter, as the terminal's echo
// of the typed line writes them; for an answer taller than the window the
// rows above the window go into the scrollback after the earlier ones.
TEST(LineRendererTest, FinishesAsTheEchoOfEnterDoes) {
  struct Case {
    std::string_view prompt;
    std::string text;
    size_t cursor;
    ScreenSize size;
  };
  const std::string answer = "修复登录超时";
  const std::string tall = ChineseText(400);
  const Case kCases[] = {
      {"问题: ", answer, answer.size(), Tall(80)},
      {"问题: ", answer, 3, Tall(80)},
      {"问题: ", answer, 0, Tall(18)},  // exactly fills the row
      {"问题: ", answer, 3, Tall(9)},   // fills rows, a blank in the first
      {"问题: ", answer, 6, Tall(6)},   // the prompt fills its row
      {"问题: ", "", 0, Tall(6)},       // and nothing typed
      {"问题: ", "", 0, Tall(80)},
      {"问题: ", "第一行\n\n第三行\tx", 3, Tall(80)},
      {"问题: ", "修复登\n录", 3, Tall(12)},  // a line break after a full row
      {"问题: ", "修复\t", 0, Tall(16)},      // a tab up to the row's end
      {kBreakingPrompt, answer, 0, Tall(80)},
      {kBreakingPrompt, answer + answer + answer + answer, 9, Tall(80)},
      {kBreakingPrompt, "", 0, Tall(80)},
      {kSubjectPrompt, tall, 0, {60, 15}},
      {kSubjectPrompt, tall, tall.size(), {60, 15}},
      {kSubjectPrompt, tall + "\n尾", 300, {30, 4}},
      {kSubjectPrompt, tall.substr(0, 237), 0, {40, 5}},  // full last row
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.prompt) + c.text.substr(0, 30) + " at " +
                 std::to_string(c.size.columns) + "x" +
                 std::to_string(c.size.rows));
    VirtualTerminal terminal(c.size.columns, c.size.rows);
    terminal.Write(kEarlier);
    terminal.Write(c.prompt);
    LineRenderer renderer(c.prompt);
    if (!c.text.empty()) {
      terminal.Write(renderer.Update(c.text, c.cursor, 0, c.size));
    }
    terminal.Write(renderer.Finish(c.text, c.size));

    VirtualTerminal echoed(c.size.columns, c.size.rows);
    echoed.Write(kEarlier);
    echoed.Write(c.prompt);
    WriteOut(echoed, c.text, c.size.columns, /*echo=*/true);
    echoed.Write("\r\n");
    EXPECT_EQ(terminal.Scrollback(), echoed.Scrollback());
    EXPECT_EQ(terminal.Screen(), echoed.Screen());
    EXPECT_EQ(terminal.cursor(), echoed.cursor());
    EXPECT_FALSE(terminal.pending_wrap());
  }
}

// The size is read again at each drawing; the terminal has re-wrapped what it
// shows in between.
TEST(LineRendererTest, RedrawsRightAfterTheWindowChangesSize) {
  struct Case {
    std::string_view prompt;
    std::string text;
    ScreenSize from;
    ScreenSize to;
  };
  const std::string wrapped =
      "修复登录页面在网络缓慢时超时的问题并补充重试逻辑与日志记录以及";
  const std::string tall = ChineseText(600);
  std::vector<Case> cases;
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int columns : {50, 120, 33, 13}) {
      cases.push_back({prompt, wrapped, Tall(80), Tall(columns)});
    }
    cases.push_back({prompt, "修复\t登录\n超时的问题\n", Tall(80), Tall(21)});
  }
  cases.push_back({kSubjectPrompt, tall, {60, 15}, {60, 10}});
  cases.push_back({kSubjectPrompt, tall, {60, 15}, {60, 30}});
  cases.push_back({kSubjectPrompt, tall, {60, 15}, {45, 15}});
  cases.push_back({kSubjectPrompt, tall, {60, 15}, {80, 6}});
  cases.push_back({kSubjectPrompt, wrapped, {40, 8}, {20, 3}});
  // A short answer, for a note to stand beside.
  cases.push_back({kSubjectPrompt, "修复", Tall(80), Tall(40)});
  cases.push_back({kSubjectPrompt, "修复", Tall(80), Tall(120)});
  for (const Case& c : cases) {
    for (int left : {0, 5, 300}) {
      for (bool marked_with_note : {false, true}) {
        SCOPED_TRACE(
            std::string(c.prompt) + " from " + std::to_string(c.from.columns) +
            "x" + std::to_string(c.from.rows) + " to " +
            std::to_string(c.to.columns) + "x" + std::to_string(c.to.rows) +
            ", " + std::to_string(left) + " left" +
            (marked_with_note ? ", marked, with a note" : ""));
        Session session(c.prompt, c.from);
        if (marked_with_note) session.look = {true, CountingNote};
        session.Type(c.text);
        session.Left(left);
        session.Draw();
        session.Resize(c.to);
        session.Draw();
        session.Expect(/*resized=*/true);
        for (Edit edit :
             {+[](Session& s) { s.Left(); }, +[](Session& s) { s.Type("!"); },
              +[](Session& s) { s.Backspace(); },
              +[](Session& s) { s.End(); }}) {
          edit(session);
          session.Draw();
          session.Expect(/*resized=*/true);
        }
      }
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
        Session session(prompt, Tall(columns));
        session.Type(text);
        session.Draw();
        session.Resize(Tall(resized));
        session.Type("?");
        session.Draw();
        session.Expect();
        session.Left();
        session.Draw();
        session.Expect();
      }
    }
  }
}

// Cut short with the cursor anywhere, the cursor goes after the last
// character shown, and the screen stays as it was.
TEST(LineRendererTest, MovesToTheEndWithoutDrawing) {
  const std::string text = "修复登录模块在网络很慢时超时退出的问题并补充测试ab";
  const std::string tall = ChineseText(300);
  struct Case {
    std::string_view prompt;
    std::string text;
    ScreenSize size;
  };
  std::vector<Case> cases;
  for (std::string_view prompt : {kSubjectPrompt, kBreakingPrompt}) {
    for (int columns : {80, 40, 33, 9}) {
      cases.push_back({prompt, text, Tall(columns)});
    }
    cases.push_back({prompt, "第一行\n第二行\t\n", Tall(12)});
  }
  cases.push_back({kSubjectPrompt, tall, {40, 6}});
  cases.push_back({kSubjectPrompt, tall, {41, 6}});
  for (const Case& c : cases) {
    for (size_t cursor :
         {size_t{0}, size_t{6}, c.text.size() - 1, c.text.size()}) {
      SCOPED_TRACE(std::string(c.prompt) + " at " +
                   std::to_string(c.size.columns) + "x" +
                   std::to_string(c.size.rows) + ", cursor " +
                   std::to_string(cursor));
      VirtualTerminal terminal(c.size.columns, c.size.rows);
      terminal.Write(kEarlier);
      terminal.Write(c.prompt);
      LineRenderer renderer(c.prompt);
      terminal.Write(renderer.Update(c.text, cursor, 0, c.size));
      const std::vector<std::string> drawn = terminal.Screen();
      terminal.Write(renderer.ToEnd(c.size));
      EXPECT_EQ(terminal.Screen(), drawn);
      EXPECT_LE(renderer.ToEnd(c.size).size(), 64u);

      // After the last character on the window's last row of the answer.
      const std::string last_row = drawn.back();
      int width = 0;
      for (std::string_view rest = last_row; !rest.empty();) {
        Utf8Char ch = DecodeUtf8(rest);
        width += CharWidth(ch.code_point);
        rest.remove_prefix(ch.length);
      }
      Position end = {static_cast<int>(drawn.size()) - 1, width};
      if (c.size.rows == VirtualTerminal::kTall) {
        // The whole answer is shown: where writing it out leaves the cursor.
        VirtualTerminal want(c.size.columns);
        want.Write(kEarlier);
        want.Write(c.prompt);
        WriteOut(want, c.text, c.size.columns);
        end = want.cursor();
        if (want.pending_wrap()) end = {end.row + 1, 0};
      } else {
        end.column = std::min(end.column, c.size.columns - 1);
      }
      EXPECT_EQ(terminal.cursor(), end);
    }
  }
}

TEST(LineRendererTest, DrawsAnewOnTheCurrentRow) {
  const std::string text = "修复登录超时问题";
  const std::string tall = ChineseText(500);
  for (ScreenSize size : {Tall(80), Tall(20), Tall(9), ScreenSize{30, 8}}) {
    const std::string& answer = size.rows < 100 ? tall : text;
    SCOPED_TRACE(std::to_string(size.columns) + "x" +
                 std::to_string(size.rows));
    VirtualTerminal terminal(size.columns, size.rows);
    terminal.Write(kEarlier);
    terminal.Write(kSubjectPrompt);
    LineRenderer renderer(kSubjectPrompt);
    terminal.Write(renderer.Update(answer, answer.size(), 0, size));
    // As after the program was stopped and resumed: the shell wrote a line.
    terminal.Write("\r\n[1]+  Stopped\r\n");
    VirtualTerminal want = terminal;
    want.Write(kSubjectPrompt);
    want.Write(answer);

    terminal.Write(renderer.DrawAnew(answer, 6, size));
    // Then a key as usual.
    terminal.Write(renderer.Update(answer, 3, kUnchanged, size));
    if (size.rows > 100) {
      EXPECT_EQ(terminal.Screen(), want.Screen());
      EXPECT_EQ(
          terminal.cursor().column,
          WrittenOut(kSubjectPrompt, answer, 3, size.columns).cursor.column);
    } else {
      // The window shows the answer's first rows from its top.
      const Reference reference =
          WrittenOut(kSubjectPrompt, answer, 3, size.columns);
      std::vector<std::string> rows(reference.rows.begin(),
                                    reference.rows.begin() + size.rows);
      EXPECT_EQ(terminal.Screen(), rows);
      EXPECT_EQ(terminal.cursor(), reference.cursor);
    }
  }
}

TEST(LineRendererTest, ClearsTheScreenAndDrawsAtTheTop) {
  const std::string text = "修复登录超时问题";
  const std::string tall = ChineseText(500);
  for (ScreenSize size : {Tall(80), Tall(20), ScreenSize{30, 8}}) {
    const std::string& answer = size.rows < 100 ? tall : text;
    SCOPED_TRACE(std::to_string(size.columns) + "x" +
                 std::to_string(size.rows));
    VirtualTerminal terminal(size.columns, size.rows);
    terminal.Write(kEarlier);
    terminal.Write(kBreakingPrompt);
    LineRenderer renderer(kBreakingPrompt);
    terminal.Write(renderer.Update(answer, answer.size(), 0, size));
    terminal.Write(renderer.ClearScreen(answer, 3, size));
    // The window was cleared: the terminal may keep what it showed.
    const int scrolled = terminal.scrollback_rows();
    terminal.Write(renderer.Update(answer, 0, kUnchanged, size));

    // The earlier rows are gone: the prompt starts on the first row.
    const Reference reference =
        WrittenOut(kBreakingPrompt, answer, 0, size.columns);
    std::vector<std::string> rows = reference.rows;
    if (static_cast<int>(rows.size()) > size.rows) rows.resize(size.rows);
    EXPECT_EQ(terminal.Screen(), rows);
    EXPECT_EQ(terminal.cursor(), reference.cursor);
    EXPECT_EQ(terminal.scrollback_rows(), scrolled);
  }
}

// A suggestion is drawn marked, each character of it in reverse video on
// every row it takes, wrapped or broken, and plainly again once it is
// ordinary text, although no character changed; Finish leaves nothing marked,
// neither in the window nor in the scrollback.
TEST(LineRendererTest, MarksASuggestionUntilItIsOrdinaryText) {
  const std::string wrapped =
      "修复登录页面在网络缓慢时超时的问题并补充重试逻辑与日志记录以及";
  const std::string lines = "第一行\n\t第二行 with tab\n\n" + ChineseText(40);
  const ScreenSize kSizes[] = {Tall(80), Tall(33), Tall(30), {33, 4}, {20, 3}};
  for (const std::string& text : {wrapped, lines}) {
    for (ScreenSize size : kSizes) {
      SCOPED_TRACE(text.substr(0, 9) + " in " + std::to_string(size.columns) +
                   "x" + std::to_string(size.rows));
      Session session(kSubjectPrompt, size);
      session.look.marked = true;
      session.Type(text);
      session.Draw();
      session.Expect();
      ASSERT_NE(session.terminal.Styles(), std::vector<std::string>{});
      // A cursor key makes it ordinary: only the cursor moved.
      session.look.marked = false;
      session.Left();
      session.Draw();
      session.Expect();
      // Undo makes it a suggestion again.
      session.look.marked = true;
      session.Right();
      session.Draw();
      session.Expect();
      session.terminal.Write(session.renderer.Finish(text, size));
      EXPECT_EQ(session.terminal.Styles(), std::vector<std::string>{});
      EXPECT_EQ(session.terminal.ScrollbackStyles(),
                std::vector<std::string>{});
    }
  }
}

// The note stands at the right end of the answer's first row while the row
// has room for it beside the text, two columns apart; it never moves the
// cursor, and goes with Finish and with the way to the end.
TEST(LineRendererTest, ShowsANoteWhereTheRowHasRoom) {
  using Tone = RowNote::Tone;
  // The prompt takes 30 columns.
  struct Case {
    std::string text;
    int columns;
    RowNote note;
    bool shown;
  };
  const Case kCases[] = {
      {"abc", 80, {"38", Tone::kPlain}, true},
      {"abc", 80, {"51", Tone::kWarning}, true},
      {"abc", 80, {"73", Tone::kAlarm}, true},
      {"", 80, {"13", Tone::kPlain}, true},
      {"abcdef", 40, {"38", Tone::kPlain}, true},
      {"abcdefg", 40, {"38", Tone::kPlain}, false},
      {"修复登", 40, {"38", Tone::kPlain}, true},
      {"修复登录", 40, {"38", Tone::kPlain}, false},
      {"修复登a", 40, {"38", Tone::kPlain}, false},
      {"修复登a", 40, {"9", Tone::kPlain}, true},
      {"修复登录超时的问题", 40, {"38", Tone::kPlain}, false},  // wrapped
      {"", 30, {"38", Tone::kPlain}, true},    // on the row after the prompt
      {"ab", 20, {"38", Tone::kPlain}, true},  // the prompt's second row
      {"ab\ncd", 40, {"38", Tone::kPlain}, true},
      {"abc", 80, {"", Tone::kPlain}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(c.columns) + " columns, " +
                 c.note.text);
    Session session(kSubjectPrompt, Tall(c.columns));
    std::vector<std::string> asked;
    session.look.note = [&](std::string_view text) {
      asked.emplace_back(text);
      return c.note;
    };
    session.Type(c.text);
    session.Draw();
    // Asked once, for the text, where there may be room.
    EXPECT_LE(asked.size(), 1u);
    if (c.shown) {
      EXPECT_EQ(asked, std::vector<std::string>(1, c.text));
    }
    session.Expect();
    const std::vector<std::string> screen = session.terminal.Screen();
    const int earlier = static_cast<int>(session.earlier.size());
    // The row after the prompt's first, where it fills it or wraps.
    const int note_row = earlier + (c.columns <= 30 ? 1 : 0);
    ASSERT_GT(screen.size(), static_cast<size_t>(note_row));
    const std::string& row = screen[note_row];
    EXPECT_EQ(!c.note.text.empty() && row.ends_with("  " + c.note.text),
              c.shown)
        << row;
    // The cursor after the text, as without a note.
    const Position after_text =
        WrittenOut(kSubjectPrompt, c.text, c.text.size(), c.columns).cursor;
    EXPECT_EQ(session.terminal.cursor(),
              (Position{after_text.row + earlier, after_text.column}));
    // Cut short: the note is gone and the cursor after the text.
    VirtualTerminal cut = session.terminal;
    cut.Write(session.renderer.ToEnd(Tall(c.columns)));
    EXPECT_EQ(cut.Styles(), std::vector<std::string>{});
    // Enter: gone too.
    session.terminal.Write(session.renderer.Finish(c.text, Tall(c.columns)));
    EXPECT_EQ(session.terminal.Styles(), std::vector<std::string>{});
    EXPECT_EQ(
        session.terminal.Screen().size(),
        WrittenOut(kSubjectPrompt, c.text, 0, c.columns).rows.size() + earlier);
  }
}

// The note is drawn anew as it changes, also where its row is not written
// again: a shorter note leaves nothing of the longer one.
TEST(LineRendererTest, KeepsTheNoteUpToDate) {
  Session session(kSubjectPrompt, Tall(60));
  session.look.note = CountingNote;
  for (Edit edit : {
           +[](Session& s) { s.Type("第一行"); },
           +[](Session& s) { s.Type("\n第二行"); },
           +[](Session& s) { s.Type(AsciiText(81)); },  // 100 bytes
           +[](Session& s) { s.Backspace(); },          // 99: shorter
           +[](Session& s) { s.Left(40); },
           +[](Session& s) { s.Home(); },
           +[](Session& s) { s.Type(AsciiText(20)); },  // the first row full
           +[](Session& s) { s.Backspace(20); },
       }) {
    edit(session);
    session.Draw();
    SCOPED_TRACE(session.text);
    session.Expect();
  }
}

// Each key costs what it changes: a cursor movement a few bytes, an edit the
// rows from the change to the window's end, however long the answer.
TEST(LineRendererTest, WritesWhatChangedOnly) {
  const ScreenSize window = {120, 40};
  // Every cell of the window, 4 bytes each, and a few moves.
  const size_t kScreenful = 120 * 40 * 4 + 64;
  struct Case {
    const char* what;
    Edit setup;
    Edit key;
    size_t most;  // bytes
  };
  const Case kCases[] = {
      {"left in the middle", [](Session& s) { s.Left(s.text.size() / 6); },
       [](Session& s) { s.Left(); }, 16},
      {"right", [](Session& s) { s.Left(1000); }, [](Session& s) { s.Right(); },
       16},
      {"typing at the end", [](Session&) {}, [](Session& s) { s.Type("x"); },
       16},
      {"typing at the start", [](Session& s) { s.Home(); },
       [](Session& s) { s.Type("x"); }, kScreenful},
      {"backspace at the end", [](Session&) {},
       [](Session& s) { s.Backspace(); }, 16},
      {"a paste at the start", [](Session& s) { s.Home(); },
       [](Session& s) { s.Type(ChineseText(50000)); }, kScreenful},
      {"a paste at the end", [](Session&) {},
       [](Session& s) { s.Type(AsciiText(100000)); }, kScreenful},
      {"home", [](Session&) {}, [](Session& s) { s.Home(); }, kScreenful},
  };
  for (const Case& c : kCases) {
    for (bool chinese : {false, true}) {
      std::vector<size_t> written;
      for (int length : {1000, 10000, 65536}) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(length) +
                     (chinese ? " Chinese" : " ASCII") + " characters");
        Session session(kSubjectPrompt, window);
        session.Type(chinese ? ChineseText(length) : AsciiText(length));
        session.Draw();
        c.setup(session);
        session.Draw();
        c.key(session);
        const std::string bytes = session.Draw();
        EXPECT_LE(bytes.size(), c.most);
        written.push_back(bytes.size());
        if (length == 10000) session.Expect();
      }
      // Once the answer is taller than the window, its length costs nothing
      // more: what differs is at most where a row starts.
      EXPECT_LE(written[2], written[1] + 120 * 4) << c.what;
    }
  }
}

// Moving through a tall answer costs a few bytes a key; only a key that
// takes the cursor past the window's edge also draws the row it brings in.
TEST(LineRendererTest, MovesTheCursorWithAFewBytes) {
  const ScreenSize window = {120, 40};
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "ASCII");
    Session session(kSubjectPrompt, window);
    session.Type(chinese ? ChineseText(65536) : AsciiText(65536));
    session.Draw();
    const size_t kOneRow = 120 * 4;
    size_t total = 0;
    const int kKeys = 6000;
    for (int i = 0; i < kKeys; ++i) {
      session.Left();
      const size_t bytes = session.Draw().size();
      ASSERT_LE(bytes, 64 + kOneRow) << "left #" << i;
      total += bytes;
      if (i % 1000 == 999) session.Expect();
    }
    EXPECT_LE(total / kKeys, 8u);
    total = 0;
    for (int i = 0; i < kKeys; ++i) {
      session.Right();
      const size_t bytes = session.Draw().size();
      ASSERT_LE(bytes, 64 + kOneRow) << "right #" << i;
      total += bytes;
    }
    EXPECT_LE(total / kKeys, 8u);
    session.Expect();
  }
}

}  // namespace
}  // namespace commitform
