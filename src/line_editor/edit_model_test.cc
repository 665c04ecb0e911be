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

// A bracketed paste of `bytes`.
std::string Paste(std::string_view bytes) {
  return "\x1b[200~" + std::string(bytes) + "\x1b[201~";
}

// Decodes `keys` and applies them; returns the outcome of the last one.
// They come byte by byte, so that each character typed is a key of its own.
EditModel::Outcome Type(EditModel& editor, std::string_view keys) {
  EditModel::Outcome outcome = EditModel::Outcome::kNone;
  KeyDecoder decoder;
  for (size_t i = 0; i <= keys.size(); ++i) {
    if (i < keys.size()) {
      decoder.Feed(keys.substr(i, 1));
    } else if (decoder.QuietLimitMs()) {
      decoder.TimedOut();
    }
    while (std::optional<DecodedKey> key = decoder.Next()) {
      outcome = editor.Apply(*key);
    }
  }
  return outcome;
}

// The text with "|" where the cursor is.
std::string Shown(const EditModel& editor) {
  std::string shown = editor.text();
  shown.insert(editor.cursor(), "|");
  return shown;
}

EditOptions Paragraph(bool paragraph) {
  EditOptions options;
  options.paragraph = paragraph;
  return options;
}

struct Case {
  std::string keys;
  std::string want;  // text and cursor, as Shown() gives them
};

void ExpectEdits(const std::vector<Case>& cases,
                 const EditOptions& options = {}) {
  for (const Case& c : cases) {
    EditModel editor(nullptr, options);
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
      // A character is what a reader takes for one, so the cursor never
      // parts an accent from its letter.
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
      // Tab never types a tab into a one-line answer.
      {"a\tb", "ab|"},
      // Ctrl-D deletes under the cursor when there is text.
      {"ab" + std::string(kLeft) + "\x04", "a|"},
      {"ab\x04", "ab|"},
      // Keys that edit nothing insert nothing.
      {"ab\x1bOP\x1b[15~\x1b[2~\x1b[5~\x07\x1bx\x1b[[A\u0085\xFF\x1b[?1;2c"
       "\x1b\xE4\xBF\xAE\x03\x1b c",
       "abc|"},
      // Alt-Enter in a one-line answer, and Alt with the bytes that would
      // start a terminal's string.
      {"a\x1b\rb\x1b\nc", "abc|"},
      {"a\x1b]b\x1bPc\x1bX\x1b^\x1b_", "abc|"},
  });
  // In a paragraph Tab types a tab, which is one character like any other.
  ExpectEdits({{"a\tb", "a\tb|"},
               {"a\tb" + std::string(kLeft) + "\x7F", "a|b"},
               {"a\t\u0301b" + Repeat(kLeft, 3), "a|\t\u0301b"}},
              Paragraph(true));
}

// Flags, emoji sequences joined by ZWJ, skin tones, variation selectors,
// Hangul in jamo and letters with marks: each is one character to every key.
TEST(EditModelTest, TakesEachGraphemeClusterAsOneCharacter) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  const std::string china = "\U0001F1E8\U0001F1F3";
  const std::string japan = "\U0001F1EF\U0001F1F5";
  const std::string thumb = "\U0001F44D\U0001F3FD";
  const std::string heart = "\u2764\uFE0F";
  const std::string han = "\u1112\u1161\u11AB";  // 한 in jamo
  const std::string accented = "e\u0301\u0323";
  const std::string left(kLeft);
  const std::string right(kRight);
  const std::string backspace(kBackspace);
  const std::string del(kDelete);
  const std::string home(kHome);
  const std::string ctrl_t = "\x14";
  const std::string ctrl_w = "\x17";
  const std::string alt_d =
      "\x1b"
      "d";
  std::vector<Case> cases;
  for (const std::string& c : {family, china, thumb, heart, han, accented}) {
    const std::string two = "a" + c + "b";
    const std::pair<std::string, std::string> keys[] = {
        {left + left, "a|" + c + "b"},
        {left + backspace, "a|b"},
        {home + right + right, "a" + c + "|b"},
        {home + right + del, "a|b"},
        {ctrl_t, "ab" + c + "|"},
        {home + right + ctrl_t, c + "a|b"},
    };
    for (const auto& [k, want] : keys) cases.push_back({two + k, want});
    // Word keys go over it whole, as part of the word it is in.
    cases.push_back(
        {"x " + c + c + " y" + std::string(kCtrlLeft) + std::string(kCtrlLeft),
         "x |" + c + c + " y"});
    cases.push_back({"x " + c + c + " y" + home + std::string(kCtrlRight) +
                         std::string(kCtrlRight),
                     "x " + c + c + "| y"});
    cases.push_back({"x " + c + c + ctrl_w, "x |"});
    cases.push_back({"x " + c + c + home + right + alt_d, "x|"});
  }
  // Regional indicators pair from the start of their run: an odd one at
  // the end stands alone, and each pair before it is a flag.
  const std::string odd = china + japan + "\U0001F1FA";
  cases.push_back({odd + left, china + japan + "|\U0001F1FA"});
  cases.push_back({odd + left + left, china + "|" + japan + "\U0001F1FA"});
  cases.push_back({odd + left + left + backspace, "|" + japan + "\U0001F1FA"});
  cases.push_back({odd + home + del, "|" + japan + "\U0001F1FA"});
  // A character typed before marks that then join it: the cursor goes past.
  cases.push_back({"\u200D\U0001F467" + home + "\U0001F468",
                   "\U0001F468\u200D\U0001F467|"});
  ExpectEdits(cases);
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
      // Ctrl-W takes what separates words before the cursor, then the word.
      {"fix the  bug  \x17", "fix the  |"},
      {"fix the  bug  \x17\x17", "fix |"},
      {"修复 登录模块\x17", "修复 |"},
      {"foo.bar baz" + Repeat(kLeft, 4) + "\x17", "foo.| baz"},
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
  for (const OutcomeCase& c : kCases) {
    EditModel editor(nullptr, {});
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
  History history;
  history.Add("feat");
  history.Add("修复登录");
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
    EditModel editor(&history, {});
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << "keys: " << c.keys;
  }
}

TEST(EditModelTest, RecallsOnlyWhatAKeyCouldHaveTyped) {
  // Answers read some other way may hold their line feed or controls.
  History history;
  history.Add("fix\tit\x1b[D\xFF\u0085!\r\nmore\n");
  EditModel one_line(&history, {});
  Type(one_line, kUp);
  EXPECT_EQ(Shown(one_line), "fix\tit[D! more|");
  EditModel paragraph(&history, Paragraph(true));
  Type(paragraph, kUp);
  EXPECT_EQ(Shown(paragraph), "fix\tit[D!\nmore|");
}

TEST(EditModelTest, KeepsOnlyPrintableCharactersOfAnInsert) {
  // A caller that builds keys by hand cannot put controls into the text.
  EditModel editor(nullptr, {});
  for (std::string_view text :
       {"", "\x1b", "\n", "\t", "\x7F", "\u009B", "\xE4\xBF", "\xFF"}) {
    EXPECT_EQ(editor.Apply({EditKey::kInsert, std::string(text)}),
              EditModel::Outcome::kNone)
        << text;
  }
  EXPECT_EQ(editor.Apply({EditKey::kInsert, "a\x1b[Db\n\t\xFF修"}),
            EditModel::Outcome::kRedraw);
  EXPECT_EQ(Shown(editor), "a[Db修|");
}

TEST(HistoryTest, KeepsAnswersButEmptyOnesAndRepeatsOfTheNewest) {
  History history;
  for (std::string_view answer : {"", "feat", "feat", "", "fix", "feat"}) {
    history.Add(answer);
  }
  EXPECT_EQ(history.entries(),
            (std::vector<std::string>{"feat", "fix", "feat"}));
}

TEST(EditModelTest, StartsFromTheInitialText) {
  struct InitialCase {
    bool paragraph;
    std::string_view initial;
    std::string keys;
    std::string_view want;
  };
  const InitialCase kCases[] = {
      {false, "修复登录", "", "修复登录|"},
      {false, "修复登录", "\x05超时", "修复登录超时|"},
      // What a key could not have typed is dropped; a line break in a
      // one-line answer keeps the words apart.
      {false, "a\x1b[D\tb\r\nc\xFF\n", "", "a[D\tb c|"},
      {true, "a\x1b[D\tb\r\nc\xFF\n", "", "a[D\tb\nc|"},
  };
  for (const InitialCase& c : kCases) {
    EditOptions options;
    options.paragraph = c.paragraph;
    options.initial = c.initial;
    EditModel editor(nullptr, options);
    EXPECT_EQ(editor.TakeChange(), 0u);  // nothing of it is drawn yet
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.initial << " then " << c.keys;
  }
  EditModel empty(nullptr, {});
  EXPECT_EQ(empty.TakeChange(), std::string::npos);
  EXPECT_FALSE(empty.suggested());
}

// A start is a suggestion until the first key, which keeps it (Enter),
// replaces it (what inserts), removes it (what deletes) or makes it ordinary
// text and acts on it (what moves, Tab, the history).
TEST(EditModelTest, AStartStepsAsideAtTheFirstKey) {
  using Outcome = EditModel::Outcome;
  const std::string undo = "\x1f";
  const std::string alt_b =
      "\x1b"
      "b";
  const std::string alt_f =
      "\x1b"
      "f";
  const std::string alt_d =
      "\x1b"
      "d";
  History history;
  history.Add("旧的回答");
  struct StartCase {
    std::string_view initial;
    std::string keys;
    std::string_view want;
    bool suggested;  // still, after the keys
    Outcome outcome;
    bool paragraph = false;
  };
  const StartCase kCases[] = {
      {"docs", "", "docs|", true, Outcome::kNone},
      {"docs", "\r", "docs|", true, Outcome::kAccept},
      {"docs", "\x0c", "docs|", true, Outcome::kClearScreen},
      {"docs", "\x1b\r", "docs|", true, Outcome::kNone},  // one line: no break
      {"docs", undo, "docs|", true, Outcome::kNone},
      {"docs", "\x19", "docs|", true, Outcome::kNone},  // nothing to put back
      // A digit at the type question picks from the menu.
      {"docs", "1", "1|", false, Outcome::kRedraw},
      {"修复超时", "登录失败", "登录失败|", false, Outcome::kRedraw},
      {"docs", Paste("fix"), "fix|", false, Outcome::kRedraw},
      {"docs", Paste("a\r\nb"), "a|", false, Outcome::kAccept},
      {"docs", Paste("\nb"), "|", false, Outcome::kAccept},
      {"docs", Paste("\x03"), "docs|", true, Outcome::kNone},  // nothing in it
      {"旧正文", "\x1b\r", "\n|", false, Outcome::kRedraw, true},
      // Each key that deletes takes all of it.
      {"修复超时", std::string(kBackspace), "|", false, Outcome::kRedraw},
      {"修复超时", std::string(kDelete), "|", false, Outcome::kRedraw},
      {"修复超时", "\x04", "|", false, Outcome::kRedraw},
      {"修复超时", "\x15", "|", false, Outcome::kRedraw},
      {"修复 超时", "\x17", "|", false, Outcome::kRedraw},
      {"修复超时", "\x0b", "|", false, Outcome::kRedraw},
      {"修复 超时", alt_d, "|", false, Outcome::kRedraw},
      {"修复 超时", "\x15\x19", "修复 超时|", false, Outcome::kRedraw},
      // Each key that moves makes it ordinary, and moves.
      {"登陆", std::string(kLeft) + std::string(kDelete) + "录", "登录|", false,
       Outcome::kRedraw},
      {"docs", "\x02x", "docx|s", false, Outcome::kRedraw},
      {"docs", std::string(kRight), "docs|", false, Outcome::kRedraw},
      {"docs", std::string(kEnd) + "x", "docsx|", false, Outcome::kRedraw},
      {"docs", "\x05", "docs|", false, Outcome::kRedraw},
      {"docs", "\x06", "docs|", false, Outcome::kRedraw},
      {"docs", std::string(kHome) + "x", "x|docs", false, Outcome::kRedraw},
      {"docs", "\x01", "|docs", false, Outcome::kRedraw},
      {"fix the", alt_b, "fix |the", false, Outcome::kRedraw},
      {"fix the", alt_f, "fix the|", false, Outcome::kRedraw},
      {"docs", "\t", "docs|", false, Outcome::kRedraw},
      {"docs", "\x14", "dosc|", false, Outcome::kRedraw},
      {"docs", std::string(kUp), "旧的回答|", false, Outcome::kRedraw},
      {"docs", std::string(kUp) + std::string(kDown) + "x", "docsx|", false,
       Outcome::kRedraw},
      // Undo brings a replaced or removed start back as it was: a
      // suggestion still.
      {"docs", "1" + undo, "docs|", true, Outcome::kRedraw},
      {"docs", "1" + undo + "2", "2|", false, Outcome::kRedraw},
      {"修复超时", "登录失败" + undo, "修复超时|", true, Outcome::kRedraw},
      {"修复超时", "\x7F" + undo, "修复超时|", true, Outcome::kRedraw},
      {"修复超时", "\x15" + undo, "修复超时|", true, Outcome::kRedraw},
      {"docs", Paste("fix") + undo, "docs|", true, Outcome::kRedraw},
      {"docs", "\x02x" + undo, "doc|s", false, Outcome::kRedraw},
      {"", "", "|", false, Outcome::kNone},
  };
  for (const StartCase& c : kCases) {
    EditOptions options = Paragraph(c.paragraph);
    options.initial = c.initial;
    EditModel editor(&history, options);
    EXPECT_EQ(Type(editor, c.keys), c.outcome)
        << c.initial << " then " << c.keys;
    EXPECT_EQ(Shown(editor), c.want) << c.initial << " then " << c.keys;
    EXPECT_EQ(editor.suggested(), c.suggested)
        << c.initial << " then " << c.keys;
  }
}

// A new start in the middle of an answer (the text an editor saved) takes
// its place whole, the cursor at its end, as one step for undo, and is a
// suggestion as any start is: one undo brings back the answer as it stood,
// and the first key steps it aside. The same text again is no step.
TEST(EditModelTest, StartsAnewFromAText) {
  struct StartCase {
    bool paragraph;
    std::string before;  // keys typed first
    std::string_view text;
    std::string after;  // keys typed then
    std::string_view want;
    bool suggested;  // after them
  };
  const std::string undo = "\x1f";
  const std::string left(kLeft);
  const StartCase kCases[] = {
      {true, "旧的 old", "新的\t说明\n第二行", "", "新的\t说明\n第二行|", true},
      {true, "旧的 old", "新的\t说明\n第二行", undo, "旧的 old|", false},
      {true, "旧的 old", "新的\t说明\n第二行", undo + undo, "旧的 |", false},
      {true, "旧的" + left, "新的", "!", "!|", false},
      {true, "旧的", "新的", "!" + undo, "新的|", true},
      {true, "旧的", "新的", "!" + undo + undo, "旧的|", false},
      {true, "", "新的", left + "!", "新!|的", false},
      {true, "", "a\x1b[D\r\nb\n\n", "", "a[D\nb|", true},
      {false, "x", "a\nb", "", "a b|", true},
      {true, "旧的" + left, "旧的", "", "旧的|", true},
      {true, "旧的" + left, "旧的", undo, "|", false},
      {true, "旧的", "", "", "|", false},
  };
  for (const StartCase& c : kCases) {
    EditModel editor(nullptr, Paragraph(c.paragraph));
    Type(editor, c.before);
    editor.TakeChange();
    const std::string before = editor.text();
    EXPECT_EQ(editor.StartFrom(c.text), EditModel::Outcome::kRedraw);
    if (before != c.text) {
      EXPECT_EQ(editor.TakeChange(), 0u) << c.text;
    }
    Type(editor, c.after);
    EXPECT_EQ(Shown(editor), c.want) << c.before << " / " << c.text;
    EXPECT_EQ(editor.suggested(), c.suggested) << c.before << " / " << c.text;
  }
}

TEST(EditModelTest, TakesAPasteAsAnEdit) {
  using Outcome = EditModel::Outcome;
  struct PasteCase {
    bool paragraph;
    std::string keys;
    std::string_view want;
    Outcome outcome;
    std::string_view rest;
  };
  const std::string left(kLeft);
  const PasteCase kCases[] = {
      // A paste lands at the cursor, tabs and all.
      {false, "ab" + left + Paste("X\tY"), "aX\tY|b", Outcome::kRedraw, ""},
      {true, "ab" + left + Paste("X\tY"), "aX\tY|b", Outcome::kRedraw, ""},
      // Nothing in it is a key; controls are dropped as typed ones are.
      {false, "ab" + Paste("\x1b[D\x03\x7F\x04\u0085c\xFF\xE4\r"), "ab[Dc|",
       Outcome::kAccept, ""},
      {false, Paste(""), "|", Outcome::kNone, ""},
      {true, Paste("\x1b\x03"), "|", Outcome::kNone, ""},
      // In a one-line answer the first line break ends the answer, and the
      // rest is for the answers that follow, line breaks as LF.
      {false, "ab" + left + Paste("第一行\r\n第二行\r第三行\n\t第四行\r"),
       "a第一行|b", Outcome::kAccept, "第二行\n第三行\n\t第四行\n"},
      {false, "ab" + Paste("\r\n第二行"), "ab|", Outcome::kAccept, "第二行"},
      {false, Paste("第一行\n"), "第一行|", Outcome::kAccept, ""},
      // In a paragraph answer all of it stays.
      {true, "ab" + left + Paste("第一行\r\n第二行\r第三行\n\t第四行\r"),
       "a第一行\n第二行\n第三行\n\t第四行\n|b", Outcome::kRedraw, ""},
  };
  for (const PasteCase& c : kCases) {
    EditModel editor(nullptr, Paragraph(c.paragraph));
    EXPECT_EQ(Type(editor, c.keys), c.outcome) << c.keys;
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
    EXPECT_EQ(editor.TakeRest(), c.rest) << c.keys;
    EXPECT_EQ(editor.TakeRest(), "") << c.keys;
  }
}

TEST(EditModelTest, EditsTheLinesOfAParagraph) {
  const std::string alt_enter = "\x1b\r";
  const std::string up(kUp);
  const std::string down(kDown);
  struct ParagraphCase {
    std::string keys;
    std::string_view want;
  };
  const ParagraphCase kCases[] = {
      {"ab" + alt_enter + "cd", "ab\ncd|"},
      {"ab" + alt_enter + alt_enter + "\x7F" + "cd", "ab\ncd|"},
      // Up and Down keep the column, by the columns characters take.
      {"abc" + alt_enter + "d" + up, "a|bc\nd"},
      {"abc" + alt_enter + "d" + up + down, "abc\nd|"},
      {"修复登录" + alt_enter + "ab" + up, "修|复登录\nab"},
      {"修复" + alt_enter + "x" + up, "|修复\nx"},  // never past the column
      {"\tab" + alt_enter + "123456789" + up, "\ta|b\n123456789"},
      {"ab" + alt_enter + "cdef" + std::string(kHome) + down, "ab\n|cdef"},
      // The column is kept across a shorter line, until another key.
      {"abcdef" + alt_enter + "xy" + alt_enter + "abcdef" + up + up,
       "abcdef|\nxy\nabcdef"},
      {"abcdef" + alt_enter + "xy" + alt_enter + "abcdef" + up +
           std::string(kLeft) + up,
       "a|bcdef\nxy\nabcdef"},
      {"abcdef" + alt_enter + "xy" + alt_enter + "abcdef" + "\x01" + down +
           down,
       "abcdef\nxy\n|abcdef"},
      // A mark at the start of a line stands alone.
      {"a" + alt_enter + "\u0301" + std::string(kLeft), "a\n|\u0301"},
  };
  for (const ParagraphCase& c : kCases) {
    EditModel editor(nullptr, Paragraph(true));
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
  }
}

TEST(EditModelTest, RecallsTheHistoryOnlyFromTheFirstOrLastLine) {
  History history;
  history.Add("旧的回答");
  history.Add("第一行\n第二行");
  const std::string alt_enter = "\x1b\r";
  const std::string up(kUp);
  const std::string down(kDown);
  struct HistoryCase {
    bool paragraph;
    std::string keys;
    std::string_view want;
  };
  const HistoryCase kCases[] = {
      {true, "ab" + alt_enter + "cd" + up, "ab|\ncd"},
      {true, "ab" + alt_enter + "cd" + up + up, "第一行\n第二行|"},
      {true, "ab" + alt_enter + "cd" + up + up + down, "ab\ncd|"},
      // Within a recalled answer Up moves between its lines first.
      {true, up + up, "第一行|\n第二行"},
      {true, up + up + up, "旧的回答|"},
      {true, up + up + up + down, "第一行\n第二行|"},
      {true, up + up + up + down + down, "|"},
      // Down from a line that is not the last moves to the next.
      {true, up + up + down, "第一行\n第二行|"},
      // A one-line answer recalls with every Up, line breaks as spaces.
      {false, up, "第一行 第二行|"},
      {false, up + up, "旧的回答|"},
      {false, "ab\x1b\rcd" + up, "第一行 第二行|"},
  };
  for (const HistoryCase& c : kCases) {
    EditModel editor(&history, Paragraph(c.paragraph));
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
  }
}

// Where the text changed, for the renderer to draw from.
TEST(EditModelTest, ReportsTheLowestChange) {
  constexpr size_t kNothing = std::string::npos;
  History history;
  history.Add("fix login");
  history.Add("修");
  struct ChangeCase {
    bool paragraph;
    std::string_view initial;
    std::string keys;
    size_t want;
  };
  const std::string left(kLeft);
  // The keys after End, which makes each start ordinary text.
  const ChangeCase kCases[] = {
      {false, "abc", left + left + std::string(kHome), kNothing},
      {false, "abc", "d", 3},
      {false, "abc", std::string(kHome) + "x", 0},
      {false, "修复登录", left + "\x7F", 6},
      {false, "abcd", "\x7F" + left + left + "x", 1},
      {false, "abc", left + left + "\x0B", 1},
      {false, "abc", "\x15", 0},
      {false, "ab", Paste("xy\tz"), 2},
      // A mark joins the character before: that one is drawn anew.
      {false, "cafe", "\u0301", 3},
      {true, "a\n\u0301b",
       std::string(kHome) + std::string(kRight) + std::string(kDelete), 0},
      // A recalled answer differs only after what it has in common.
      {false, "修复", std::string(kUp), 3},
      {false, "俭", std::string(kUp), 0},  // U+4FED and U+4FEE differ late
  };
  for (const ChangeCase& c : kCases) {
    EditOptions options;
    options.paragraph = c.paragraph;
    options.initial = c.initial;
    EditModel editor(&history, options);
    Type(editor, kEnd);
    editor.TakeChange();
    Type(editor, c.keys);
    EXPECT_EQ(editor.TakeChange(), c.want) << c.initial << " then " << c.keys;
    EXPECT_EQ(editor.TakeChange(), kNothing);
  }
}

// Word keys in Chinese text stop at its punctuation, at white space, and
// where Han characters meet Latin letters or digits.
TEST(EditModelTest, FindsWordsInChineseText) {
  const std::string sentence = "修复登录超时问题，影响注册流程。另见文档";
  const std::string alt_b =
      "\x1b"
      "b";
  const std::string alt_f =
      "\x1b"
      "f";
  const std::string alt_d =
      "\x1b"
      "d";
  const std::string ctrl_delete = "\x1b[3;5~";
  ExpectEdits({
      {sentence + alt_b, "修复登录超时问题，影响注册流程。|另见文档"},
      {sentence + alt_b + alt_b, "修复登录超时问题，|影响注册流程。另见文档"},
      {sentence + Repeat(alt_b, 3),
       "|修复登录超时问题，影响注册流程。另见文档"},
      {sentence + "\x17", "修复登录超时问题，影响注册流程。|"},
      {sentence + "\x17\x17", "修复登录超时问题，|"},
      {sentence + "\x1b\x7F", "修复登录超时问题，影响注册流程。|"},
      {sentence + "\x1b\x08", "修复登录超时问题，影响注册流程。|"},
      {sentence + "\x01" + alt_f, "修复登录超时问题|，影响注册流程。另见文档"},
      {sentence + "\x01" + alt_f + alt_f,
       "修复登录超时问题，影响注册流程|。另见文档"},
      {sentence + "\x01" + alt_d, "|，影响注册流程。另见文档"},
      {sentence + "\x01" + alt_d + alt_d, "|。另见文档"},
      {sentence + "\x01" + ctrl_delete, "|，影响注册流程。另见文档"},
      // ESC ESC [ D and ESC ESC [ C, as some terminals send Alt-Left and
      // Alt-Right.
      {sentence + "\x1b\x1b[D", "修复登录超时问题，影响注册流程。|另见文档"},
      {sentence + "\x01\x1b\x1b[C",
       "修复登录超时问题|，影响注册流程。另见文档"},
      // Han characters next to Latin letters and digits.
      {"修复login超时" + alt_b, "修复login|超时"},
      {"修复login超时" + alt_b + alt_b, "修复|login超时"},
      {"升级到v2版本" + alt_b + alt_b, "升级到|v2版本"},
      {"升级到v2版本\x01" + alt_d, "|v2版本"},
      // Punctuation of every width.
      {"第3节" + alt_b + alt_b, "第|3节"},
      {"见“文档”—第三节" + alt_b, "见“文档”—|第三节"},
      {"见“文档”—第三节" + alt_b + alt_b, "见“|文档”—第三节"},
      {"（见「文档」）" + alt_b, "（见「|文档」）"},
      {"问题：超时？是！" + alt_b + alt_b, "问题：|超时？是！"},
      {"a；b、c" + alt_b + alt_b, "a；|b、c"},
      // English as before.
      {"fix the bug\x01" + alt_d, "| the bug"},
      {"fix the bug\x01" + alt_f + alt_d, "fix| bug"},
      {"fix the bug\x01" + Repeat(alt_d, 4), "|"},
      {"foo.bar" + alt_b, "foo.|bar"},
  });
}

TEST(EditModelTest, PutsBackWhatWasDeleted) {
  const std::string alt_d =
      "\x1b"
      "d";
  ExpectEdits({
      {"fix the bug\x17\x19", "fix the bug|"},
      // Deletions in a row are put back as one, in their order.
      {"fix the bug\x17\x17\x01\x19", "the bug|fix "},
      {"fix the bug\x01" + alt_d + alt_d + "\x19", "fix the| bug"},
      {"修复登录" + Repeat(kLeft, 2) + "\x0B\x15\x19", "修复登录|"},
      {"修复 登录\x1b\x7F\x19\x19", "修复 登录登录|"},
      // A key between them starts anew.
      {"ab cd\x17" + std::string(kLeft) + "\x17" + std::string(kEnd) + "\x19",
       " ab|"},
      {"ab cd\x17x\x17\x19", "ab x|"},
      // Only the deleting keys of words and lines.
      {"ab\x7F\x19", "a|"},
      {"ab" + std::string(kLeft) + std::string(kDelete) + "\x19", "a|"},
      {"\x19", "|"},
  });
}

TEST(EditModelTest, SwapsTwoCharactersAsShellsDo) {
  ExpectEdits({
      {"ab\x14", "ba|"},  // at the end: the two before the cursor
      {"abc" + std::string(kLeft) + "\x14", "acb|"},
      {"abcd" + Repeat(kLeft, 2) + "\x14\x14", "acdb|"},
      {"修复" + std::string(kLeft) + "\x14", "复修|"},
      {"cafe\u0301s" + std::string(kLeft) + "\x14", "cafse\u0301|"},
      {"abc\x01\x14", "|abc"},
      {"a\x14", "a|"},
      {"\x14", "|"},
  });
}

TEST(EditModelTest, UndoesStepByStep) {
  const std::string undo = "\x1f";
  const std::string alt_enter = "\x1b\r";
  History history;
  history.Add("旧的回答");
  struct UndoCase {
    bool paragraph;
    std::string_view initial;
    std::string keys;
    std::string_view want;
  };
  const UndoCase kCases[] = {
      // Typing is undone a word at a time.
      {false, "", "fix the bug" + undo, "fix the |"},
      {false, "", "fix the bug" + Repeat(undo, 2), "fix |"},
      {false, "", "fix the bug" + Repeat(undo, 3), "|"},
      {false, "", "fix the bug" + Repeat(undo, 4), "|"},
      {false, "", "修复登录，超时" + undo, "修复登录，|"},
      {false, "", "修复login" + undo, "修复|"},
      {false, "", "abc" + Repeat(kLeft, 2) + "x" + undo, "a|bc"},
      {false, "",
       "ab" + std::string(kLeft) + "x" + std::string(kRight) + "y" + undo,
       "axb|"},
      // A cursor move ends the typing, even one that comes back.
      {false, "", "ab" + std::string(kLeft) + std::string(kRight) + "c" + undo,
       "ab|"},
      {false, "",
       "修复" + std::string(kHome) + std::string(kEnd) + "登录" + undo,
       "修复|"},
      // Each deletion is a step, and so is a paste, however long.
      {false, "", "abc\x7F\x7F" + undo, "ab|"},
      {false, "", "fix the bug\x17" + undo, "fix the bug|"},
      {false, "", "fix the bug\x01\x0B" + undo, "|fix the bug"},
      {true, "", "ab" + Paste("第一行\r\n第二行 more") + undo, "ab|"},
      {true, "", "ab" + alt_enter + "cd" + undo, "ab\n|"},
      {true, "", "ab" + alt_enter + "cd" + undo + undo, "ab|"},
      {false, "", "ab" + Paste("cd") + "ef" + undo + undo, "ab|"},
      {false, "", "ab\x14" + undo, "ab|"},
      {false, "", "ab\x17\x19\x19" + undo, "ab|"},
      // Back to the answer as it started, and no further.
      {false, "feat(登录)", "\x15新" + undo, "|"},
      {false, "feat(登录)", "\x15新" + Repeat(undo, 2), "feat(登录)|"},
      {false, "feat(登录)", "\x15新" + Repeat(undo, 3), "feat(登录)|"},
      // A recalled answer is undone as an edit, and the history follows.
      {false, "", "ab" + std::string(kUp) + undo, "ab|"},
      {false, "", "ab" + std::string(kUp) + undo + std::string(kUp),
       "旧的回答|"},
      {false, "", "ab" + std::string(kUp) + std::string(kDown) + undo,
       "旧的回答|"},
      {false, "",
       "ab" + std::string(kUp) + std::string(kDown) + undo + std::string(kDown),
       "ab|"},
  };
  for (const UndoCase& c : kCases) {
    EditOptions options = Paragraph(c.paragraph);
    options.initial = c.initial;
    EditModel editor(&history, options);
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.initial << " then " << c.keys;
  }
}

TEST(EditModelTest, CompletesWithTab) {
  using Outcome = EditModel::Outcome;
  const std::vector<std::string> kCandidates = {
      "feat", "fix", "docs", "登录", "登出", "refactor", "revert", "fix",
      "bad\x1b[D\n", "", "café", "cafè", "xe\u0301", "xe\u0300",
      // Flags for China and Switzerland: one regional indicator in common.
      "\U0001F1E8\U0001F1F3a", "\U0001F1E8\U0001F1EDb", "qa", "qa\u0301"};
  struct TabCase {
    std::string keys;
    std::string_view want;
    Outcome outcome;
    std::vector<std::string> listed;
  };
  const std::string undo = "\x1f";
  const std::string back_tab = "\x1b[Z";
  const TabCase kCases[] = {
      // One match: completed in place.
      {"do\t", "docs|", Outcome::kRedraw, {}},
      {"登\xE5\xBD\x95\t", "登录|", Outcome::kNone, {}},
      {"docs\t", "docs|", Outcome::kNone, {}},
      {"f\te\t", "feat|", Outcome::kRedraw, {}},
      {"ba\t", "bad[D|", Outcome::kRedraw, {}},
      // Several: what they have in common, then a second Tab lists them.
      {"r\t", "re|", Outcome::kRedraw, {}},
      {"r\t\t", "re|", Outcome::kListCandidates, {"refactor", "revert"}},
      {"f\t", "f|", Outcome::kNone, {}},
      {"f\t\t", "f|", Outcome::kListCandidates, {"feat", "fix"}},
      {"f\t\t\t", "feat|", Outcome::kListCandidates, {"feat", "fix"}},
      {"登\t\t", "登|", Outcome::kListCandidates, {"登录", "登出"}},
      {"\t\t",
       "|",
       Outcome::kListCandidates,
       {"feat", "fix", "docs", "登录", "登出", "refactor", "revert", "bad[D",
        "café", "cafè", "xe\u0301", "xe\u0300", "\U0001F1E8\U0001F1F3a",
        "\U0001F1E8\U0001F1EDb", "qa", "qa\u0301"}},
      // Never half a character: an accent or a flag.
      {"c\t", "caf|", Outcome::kRedraw, {}},
      {"x\t", "x|", Outcome::kNone, {}},
      {"\xF0\x9F\x87\xA8\t", "\U0001F1E8|", Outcome::kNone, {}},
      {"q\t", "q|", Outcome::kNone, {}},
      // Nothing matches, or the cursor is not at the end: nothing, not a tab.
      {"y\t", "y|", Outcome::kNone, {}},
      {"do" + std::string(kLeft) + "\t", "d|o", Outcome::kNone, {}},
      {"f\ty\t\t", "fy|", Outcome::kNone, {}},
      // Undo takes a completion back.
      {"do\t" + undo, "do|", Outcome::kRedraw, {}},
      {"r\t" + undo, "r|", Outcome::kRedraw, {}},
      // And a choice from the list, however long the ones before it were.
      {"f\t\t\t" + undo, "f|", Outcome::kRedraw, {}},
      {"f\t\t\t\t" + undo, "f|", Outcome::kRedraw, {}},
      {"f\t\t" + back_tab + back_tab + undo, "f|", Outcome::kRedraw, {}},
      {"f\t\t\t" + back_tab + "\t" + back_tab + undo,
       "f|",
       Outcome::kRedraw,
       {}},
      // Shift-Tab goes the other way round the list.
      {"f\t\t" + back_tab, "fix|", Outcome::kListCandidates, {"feat", "fix"}},
  };
  for (const TabCase& c : kCases) {
    int calls = 0;
    EditOptions options;
    options.candidates = [&] {
      ++calls;
      return kCandidates;
    };
    EditModel editor(nullptr, options);
    EXPECT_EQ(Type(editor, c.keys), c.outcome) << c.keys;
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
    if (c.outcome == Outcome::kListCandidates) {
      EXPECT_EQ(editor.listed(), c.listed) << c.keys;
    }
    // Asked once, at the first Tab at the end of the answer.
    EXPECT_EQ(calls, c.keys.find('\t') < c.keys.find(kLeft) ? 1 : 0) << c.keys;
  }
}

// A letter and the marks written after it are one character: completion
// stops before the letter when the candidates part at one of its marks.
TEST(EditModelTest, CompletesNoFurtherThanTheLastWholeCharacter) {
  struct MarkCase {
    std::vector<std::string> candidates;
    std::string keys;
    std::string_view want;
  };
  const MarkCase kCases[] = {
      {{"cafe\u0301s", "cafe\u0300s"}, "c\t", "caf|"},
      {{"cafe\u0301s", "cafe\u0301t"}, "c\t", "cafe\u0301|"},
      {{"xe\u0301\u0323a", "xe\u0301\u0300a"}, "x\t", "x|"},
  };
  for (const MarkCase& c : kCases) {
    EditOptions options;
    options.candidates = [&] { return c.candidates; };
    EditModel editor(nullptr, options);
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
  }
}

TEST(EditModelTest, AsksForCandidatesOnlyOnceEvenWhenThereAreNone) {
  int calls = 0;
  EditOptions options;
  options.candidates = [&] {
    ++calls;
    return std::vector<std::string>{};
  };
  EditModel editor(nullptr, options);
  Type(editor, "a\t\tb\t");
  EXPECT_EQ(Shown(editor), "ab|");
  EXPECT_EQ(calls, 1);
}

// The caller may take a paste: what it returns becomes the whole answer,
// not confirmed, as one step for undo. Pastes it leaves are let in as ever.
TEST(EditModelTest, LetsTheCallerTakeAPaste) {
  using Outcome = EditModel::Outcome;
  const std::string undo = "\x1f";
  struct TakeCase {
    std::string keys;
    std::string_view want;
    Outcome outcome;
    std::string_view rest;
    std::string_view shown;  // the paste as the caller saw it
  };
  const TakeCase kCases[] = {
      {"ab" + Paste("fix(登录): 修复\r\n第二行\x03"), "fix|", Outcome::kRedraw,
       "", "fix(登录): 修复\n第二行"},
      {"ab" + Paste("fix(a): b") + undo, "ab|", Outcome::kRedraw, "",
       "fix(a): b"},
      // What it returns waits as a start does, for the first key.
      {Paste("fix(a): b") + "!", "!|", Outcome::kRedraw, "", "fix(a): b"},
      {Paste("fix(a): b") + std::string(kEnd) + "!", "fix!|", Outcome::kRedraw,
       "", "fix(a): b"},
      {"ab" + Paste("其他\n第二行"), "ab其他|", Outcome::kAccept, "第二行",
       "其他\n第二行"},
  };
  for (const TakeCase& c : kCases) {
    std::string shown;
    EditOptions options;
    options.take_paste =
        [&shown](std::string_view paste) -> std::optional<std::string> {
      shown = paste;
      if (!paste.starts_with("fix(")) return std::nullopt;
      return "fix\n";  // made one line, as any start is
    };
    EditModel editor(nullptr, options);
    EXPECT_EQ(Type(editor, c.keys), c.outcome) << c.keys;
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
    EXPECT_EQ(editor.TakeRest(), c.rest) << c.keys;
    EXPECT_EQ(shown, c.shown) << c.keys;
  }
}

// After the list, Tab puts the next candidate into the answer and Shift-Tab
// the one before, around the list; any other key goes on from there.
TEST(EditModelTest, StepsThroughTheListedCandidates) {
  using Outcome = EditModel::Outcome;
  const std::string tab = "\t";
  const std::string back_tab = "\x1b[Z";
  struct ChooseCase {
    int count;  // of the candidates "s1", "s2", ...
    std::string keys;
    std::string_view want;
    Outcome outcome;
    std::optional<size_t> chosen;
  };
  const ChooseCase kCases[] = {
      {0, tab + tab + tab + back_tab, "|", Outcome::kNone, std::nullopt},
      {1, tab + tab + tab + back_tab, "s1|", Outcome::kNone, std::nullopt},
      {3, tab + tab, "s|", Outcome::kListCandidates, std::nullopt},
      {3, tab + tab + tab, "s1|", Outcome::kListCandidates, 0},
      {3, tab + tab + tab + tab, "s2|", Outcome::kListCandidates, 1},
      {3, tab + tab + Repeat(tab, 4), "s1|", Outcome::kListCandidates, 0},
      {3, tab + tab + back_tab, "s3|", Outcome::kListCandidates, 2},
      {3, tab + tab + tab + back_tab, "s3|", Outcome::kListCandidates, 2},
      {3, tab + tab + tab + tab + back_tab, "s1|", Outcome::kListCandidates, 0},
      // Shift-Tab before a list does nothing.
      {3, tab + back_tab, "s|", Outcome::kNone, std::nullopt},
      // Another key ends the choosing: the answer stays as chosen.
      {3, tab + tab + tab + tab + "x", "s2x|", Outcome::kRedraw, std::nullopt},
      {3, tab + tab + tab + std::string(kLeft) + tab, "s|1", Outcome::kNone,
       std::nullopt},
      // So does Ctrl-X Ctrl-E, which the line editor acts on.
      {3, tab + tab + tab + "\x18\x05" + tab, "s1|", Outcome::kNone,
       std::nullopt},
      // Undo takes the whole choosing back.
      {3, tab + tab + tab + tab + "\x1f", "s|", Outcome::kRedraw, std::nullopt},
      // Every one of many, also those the list has no room for.
      {40, tab + tab + Repeat(tab, 40), "s40|", Outcome::kListCandidates, 39},
      {40, tab + tab + Repeat(tab, 41), "s1|", Outcome::kListCandidates, 0},
      {40, tab + tab + Repeat(back_tab, 2), "s39|", Outcome::kListCandidates,
       38},
  };
  for (const ChooseCase& c : kCases) {
    EditOptions options;
    options.candidates = [&] {
      std::vector<std::string> all;
      for (int i = 1; i <= c.count; ++i) all.push_back("s" + std::to_string(i));
      return all;
    };
    EditModel editor(nullptr, options);
    EXPECT_EQ(Type(editor, c.keys), c.outcome) << c.keys;
    EXPECT_EQ(Shown(editor), c.want) << c.keys;
    EXPECT_EQ(editor.chosen(), c.chosen) << c.keys;
  }
}

// Up and Down move by the rows the answer is drawn in after its prompt,
// keeping the column as far as the row allows and never landing inside a
// wide character that one row could not hold.
TEST(EditModelTest, MovesByScreenRow) {
  const std::string up(kUp);
  const std::string down(kDown);
  const std::string home(kHome);
  const std::string alt_enter = "\x1b\r";
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  History history;
  history.Add("old");
  struct RowCase {
    int columns;  // the prompt "> " takes two
    bool paragraph;
    std::string keys;
    std::string_view want;
  };
  const RowCase kCases[] = {
      // "> abcdefgh", "ijklmnopqr", "stuvwxyz"
      {10, false, letters + up, "abcdefghijklmnop|qrstuvwxyz"},
      {10, false, letters + up + up, "abcdef|ghijklmnopqrstuvwxyz"},
      {10, false, letters + up + up + up, "old|"},
      {10, false, letters + up + up + up + down, "abcdefghijklmnopqrstuvwxyz|"},
      {10, false, letters + home + down, "abcdefghij|klmnopqrstuvwxyz"},
      {10, false, letters + home + down + down, "abcdefghijklmnopqrst|uvwxyz"},
      // Down on the last row steps to a newer answer: there is none.
      {10, false, letters + home + down + down + down,
       "abcdefghijklmnopqrst|uvwxyz"},
      {10, false, letters + home + down + down + up,
       "abcdefghij|klmnopqrstuvwxyz"},
      // Rows move with an edit: "> abcdef汉", "汉ghijklmn", "opqrstuvwx".
      {10, false, letters + up + up + "汉汉" + down,
       "abcdef汉汉ghijklmnop|qrstuvwxyz"},
      // At another width the same keys reach other places.
      {14, false, letters + up, "abcdefghijkl|mnopqrstuvwxyz"},
      {30, false, letters + up, "old|"},
      // "> ab汉" and "字漢字": 字 did not fit in the first row's last
      // column, which no place of the cursor reaches.
      {7, false, "ab汉字漢字" + up, "ab|汉字漢字"},
      {7, false, "ab汉字漢字" + home + down, "ab汉字|漢字"},
      // "> a汉", "字bcde", "f": a column inside a wide character stops
      // before it.
      {6, false, "a汉字bcdef" + up, "a汉|字bcdef"},
      {6, false, "a汉字bcdef" + up + up, "|a汉字bcdef"},
      {6, false, "a汉字bcdef" + home + down, "a汉字|bcdef"},
      {6, false, "a汉字bcdef" + home + down + down, "a汉字bcdef|"},
      // Wrapped lines of a paragraph: "> abcd", "efgh", "xy".
      {6, true, "abcdefgh" + alt_enter + "xy" + up, "abcdef|gh\nxy"},
      {6, true, "abcdefgh" + alt_enter + "xy" + up + up, "|abcdefgh\nxy"},
      {6, true, "abcdefgh" + alt_enter + "xy" + up + up + up, "old|"},
      {6, true, "abcdefgh" + alt_enter + "xy" + home + down + down,
       "abcdefgh\nxy|"},
      // A full row before a line break: "> abcd", then the break's own row.
      {6, true, "abcd" + alt_enter + "xy" + up, "abcd|\nxy"},
      {6, true, "abcd" + alt_enter + "xy" + up + up, "|abcd\nxy"},
      {6, true, "abcd" + alt_enter + "xy" + home + down, "abcd|\nxy"},
      // Flags and a joined family stay whole: "> a🇨🇳b", "👨‍👩c".
      {6, false,
       "a\U0001F1E8\U0001F1F3b\U0001F468\u200D\U0001F469c" + home + down,
       "a\U0001F1E8\U0001F1F3b|\U0001F468\u200D\U0001F469c"},
      {6, false, "a\U0001F1E8\U0001F1F3b\U0001F468\u200D\U0001F469c" + up,
       "a\U0001F1E8\U0001F1F3|b\U0001F468\u200D\U0001F469c"},
  };
  for (const RowCase& c : kCases) {
    EditModel editor(&history, Paragraph(c.paragraph));
    editor.SetScreen("> ", [&] { return c.columns; });
    Type(editor, c.keys);
    EXPECT_EQ(Shown(editor), c.want) << c.columns << " " << c.keys;
  }
}

}  // namespace
}  // namespace commitform
