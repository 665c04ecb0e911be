#include "line_editor/edit_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_editor/key_decoder.h"

namespace commitform {
namespace {

// Key sequences as the terminal sends them.
constexpr std::string_view kLeft = "\x1b[D";
constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEnd = "\x1b[F";
constexpr std::string_view kDelete = "\x1b[3~";
constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
constexpr std::string_view kCtrlRight = "\x1b[1;5C";
constexpr std::string_view kBackspace = "\x7F";

std::string Repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// Decodes `keys` and applies them; returns the outcome of the last one.
EditModel::Outcome Type(EditModel& editor, std::string_view keys) {
  EditModel::Outcome outcome = EditModel::Outcome::kNone;
  while (!keys.empty()) {
    std::optional<DecodedKey> key = DecodeKey(keys, false);
    outcome = editor.Apply(*key);
    keys.remove_prefix(key->length);
  }
  return outcome;
}

// The text with "|" where the cursor is.
std::string Shown(const EditModel& editor) {
  std::string shown = editor.text();
  shown.insert(editor.cursor(), "|");
  return shown;
}

struct Case {
  std::string keys;
  std::string_view want;  // text and cursor, as Shown() gives them
};

void ExpectEdits(const std::vector<Case>& cases) {
  const std::vector<std::string> no_history;
  for (const Case& c : cases) {
    EditModel editor(&no_history);
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << "keys: " << c.keys;
  }
}

TEST(EditModelTest, InsertsAndDeletesWholeCharacters) {
  ExpectEdits({
      // The usual typo fix.
      {"修复登陆超时" + Repeat(kLeft, 2) + "\x7F录", "修复登录|超时"},
      {"fix lgin" + Repeat(kLeft, 3) + "o", "fix lo|gin"},
      {"\x02\x02\x06", "|"},
      {"登录模块" + Repeat(kBackspace, 2), "登录|"},
      {"登录模块\x08\x08", "登录|"},
      {"登录模块" + std::string(kHome) + std::string(kDelete), "|录模块"},
      {"登录模块" + std::string(kLeft) + std::string(kDelete), "登录模|"},
      {"登录" + std::string(kDelete), "登录|"},
      {"\x7F\x7F", "|"},
      {"a\U0001F600b" + Repeat(kLeft, 2) + "\x7F", "|\U0001F600b"},
      {"a\U0001F600b" + Repeat(kLeft, 2) + std::string(kDelete), "a|b"},
      // A character is a code point with the zero-width ones after it, so
      // the cursor never parts an accent from its letter.
      {"cafe\u0301" + std::string(kLeft), "caf|e\u0301"},
      {"cafe\u0301" + std::string(kBackspace), "caf|"},
      {"cafe\u0301" + std::string(kLeft) + std::string(kDelete), "caf|"},
      {"cafe\u0301!" + Repeat(kLeft, 2) + std::string(kRight), "cafe\u0301|!"},
      {"e\u0301\u0323x" + std::string(kLeft) + "\x7F", "|x"},
      {"\U0001F600\uFE0F\u200D" + std::string(kBackspace), "|"},
      {"\u00E9t\u00E9" + std::string(kLeft) + "\x7F", "\u00E9|\u00E9"},
      // One with nothing before it stands alone.
      {"\u0301a" + std::string(kLeft) + std::string(kLeft), "|\u0301a"},
      {"\u0301a" + std::string(kHome) + std::string(kRight), "\u0301|a"},
      {"\u0301a" + std::string(kHome) + std::string(kDelete), "|a"},
      // Until something is typed before it, which it then joins.
      {"\u0301a" + std::string(kHome) + "x", "x\u0301|a"},
      {"\u0301" + std::string(kHome) + "\u0302", "\u0302\u0301|"},
      // Ctrl-D deletes under the cursor when there is text.
      {"ab" + std::string(kLeft) + "\x04", "a|"},
      {"ab\x04", "ab|"},
      // Keys that edit nothing insert nothing.
      {"ab\x1bOP\x1b[15~\x1b[2~\x1b[5~\t\x07\x1bx\x1b[[A\u0085\xFF\x1b[?1;2c"
       "\x1b\xE4\xBF\xAE\x03\x1b c",
       "abc|"},
      // Alt-Enter, and strings such as a window title, whatever they hold.
      {"a\x1b\rb\x1b\nc", "abc|"},
      {"a\x1b]0;title\x07"
       "b\x1b]2;修复\r\x1b\\c\x1bP1$r0m\x1b\\\x1b_x\x07",
       "abc|"},
  });
}

TEST(EditModelTest, MovesToEitherEnd) {
  // Every Home and End encoding, and the control keys.
  for (std::string_view home :
       {"\x01", "\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}) {
    ExpectEdits({{"登录" + std::string(home) + "X", "X|登录"}});
  }
  for (std::string_view end :
       {"\x05", "\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}) {
    ExpectEdits({{"登录\x01" + std::string(end) + "X", "登录X|"}});
  }
}

TEST(EditModelTest, MovesAndDeletesByWord) {
  const std::string text = "修复 登录模块, fix-it";
  ExpectEdits({
      {text + std::string(kCtrlLeft), "修复 登录模块, fix-|it"},
      {text + Repeat(kCtrlLeft, 2), "修复 登录模块, |fix-it"},
      {text + Repeat(kCtrlLeft, 3), "修复 |登录模块, fix-it"},
      {text + Repeat("\x1b"
                     "b",
                     4),
       "|修复 登录模块, fix-it"},
      {text + Repeat("\x1b"
                     "b",
                     5),
       "|修复 登录模块, fix-it"},
      {text + "\x01" + std::string(kCtrlRight), "修复| 登录模块, fix-it"},
      {text + "\x01" +
           Repeat("\x1b"
                  "f",
                  2),
       "修复 登录模块|, fix-it"},
      {text + "\x01" + Repeat(kCtrlRight, 3), "修复 登录模块, fix|-it"},
      {text + "\x01" + Repeat(kCtrlRight, 5), "修复 登录模块, fix-it|"},
      // rxvt's Ctrl-Left and Ctrl-Right.
      {text + "\x1bOd", "修复 登录模块, fix-|it"},
      {text + "\x01\x1bOc", "修复| 登录模块, fix-it"},
      // A space with a mark after it is still a space.
      {"a \u0301b" + std::string(kCtrlLeft), "a \u0301|b"},
      {"a \u0301b" + std::string(kCtrlLeft) + std::string(kCtrlRight),
       "a \u0301b|"},
      // Only ASCII punctuation separates words.
      {"修复，登录" + std::string(kCtrlLeft), "|修复，登录"},
      // Ctrl-W takes the spaces before the cursor, then everything back to
      // the next space, punctuation included.
      {"fix the  bug  \x17", "fix the  |"},
      {"fix the  bug  \x17\x17", "fix |"},
      {"修复 登录模块\x17", "修复 |"},
      {"foo.bar baz" + Repeat(kLeft, 4) + "\x17", "| baz"},
      {"修复\u3000登录\x17\x17", "|"},
      {"   \x17", "|"},
      {"修复 登录\x1b\x7F", "修复 |"},
      {"a \u0301b\x17", "a \u0301|"},
      {"fix cafe\u0301\x17", "fix |"},
      // Ctrl-U and Ctrl-K around the cursor.
      {"修复登录" + Repeat(kLeft, 2) + "\x15", "|登录"},
      {"修复登录" + Repeat(kLeft, 2) + "\x0B", "修复|"},
      {"修复登录\x15" + std::string(kRight) + "a", "a|"},
  });
}

TEST(EditModelTest, TellsTheCallerWhatToDo) {
  using Outcome = EditModel::Outcome;
  struct OutcomeCase {
    std::string_view before;
    std::string_view key;
    Outcome want;
  };
  const OutcomeCase kCases[] = {
      {"", "a", Outcome::kRedraw},
      {"", "\x04", Outcome::kEndOfInput},
      {"ab", "\x04", Outcome::kNone},  // at the end: nothing to delete
      {"ab\x02", "\x04", Outcome::kRedraw},
      {"", "\r", Outcome::kAccept},
      {"ab", "\n", Outcome::kAccept},
      {"ab", "\x0C", Outcome::kClearScreen},
      {"ab", "\x1bOP", Outcome::kNone},
      {"ab", "\x1b\r", Outcome::kNone},
      {"", kLeft, Outcome::kNone},
      {"", kBackspace, Outcome::kNone},
      {"ab", kRight, Outcome::kNone},
      {"ab", kLeft, Outcome::kRedraw},
      {"ab", kEnd, Outcome::kNone},
      {"ab", kHome, Outcome::kRedraw},
      {"ab", kCtrlRight, Outcome::kNone},
      {"ab", "\x0B", Outcome::kNone},
      {"ab", "\x15", Outcome::kRedraw},
      {"", "\x17", Outcome::kNone},
      {"", kUp, Outcome::kNone},  // no history
      {"", kDown, Outcome::kNone},
  };
  const std::vector<std::string> no_history;
  for (const OutcomeCase& c : kCases) {
    EditModel editor(&no_history);
    Type(editor, c.before);
    std::string text_before = editor.text();
    Outcome got = Type(editor, c.key);
    EXPECT_EQ(got, c.want) << "after " << c.before << ", key " << c.key;
    if (got == Outcome::kNone) {
      EXPECT_EQ(editor.text(), text_before);
    }
  }
}

TEST(EditModelTest, StepsThroughTheHistory) {
  const std::vector<std::string> history = {"feat", "修复登录"};
  struct HistoryCase {
    std::string keys;
    std::string_view want;
  };
  const HistoryCase kCases[] = {
      {"ab" + std::string(kLeft) + std::string(kUp), "修复登录|"},
      {"ab" + Repeat(kUp, 2), "feat|"},
      {"ab" + Repeat(kUp, 3), "feat|"},  // the oldest stays
      {"ab" + Repeat(kUp, 2) + std::string(kDown), "修复登录|"},
      // Down past the newest brings back the line being typed.
      {"ab" + Repeat(kUp, 2) + Repeat(kDown, 2), "ab|"},
      {"ab" + Repeat(kUp, 2) + Repeat(kDown, 3), "ab|"},
      {"ab" + std::string(kLeft) + std::string(kDown), "a|b"},
      {"\x10\x10\x0E", "修复登录|"},
      // A recalled answer is edited like any other.
      {std::string(kUp) + "\x17" + "修复超时", "修复超时|"},
      {std::string(kUp) + "\x7F" + std::string(kUp) + std::string(kDown),
       "修复登录|"},
  };
  for (const HistoryCase& c : kCases) {
    EditModel editor(&history);
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << "keys: " << c.keys;
  }
}

TEST(EditModelTest, RecallsOnlyWhatAKeyCouldHaveTyped) {
  // Answers read some other way may hold their line feed or controls.
  const std::vector<std::string> history = {"fix\tit\x1b[D\xFF\u0085!\n"};
  EditModel editor(&history);
  Type(editor, kUp);
  EXPECT_EQ(Shown(editor), "fixit[D!|");
}

TEST(EditModelTest, RefusesAnInsertThatIsNotOneCharacter) {
  // A caller that builds keys by hand cannot put controls into the text.
  const std::vector<std::string> no_history;
  EditModel editor(&no_history);
  for (std::string_view text :
       {"", "\x1b", "\n", "\x7F", "\u009B", "ab", "\xE4\xBF", "\xFF"}) {
    EXPECT_EQ(editor.Apply({EditKey::kInsert, 1, text}),
              EditModel::Outcome::kNone);
  }
  EXPECT_EQ(editor.text(), "");
}

}  // namespace
}  // namespace commitform
