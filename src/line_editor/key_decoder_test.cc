#include "line_editor/key_decoder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/hex.h"

namespace commitform {
namespace {

struct Case {
  std::string_view input;
  EditKey key;
  size_t length;
};

// Whole keys, each followed by a byte of the next key where that matters:
// they decode the same whether or not more bytes may follow.
const Case kWholeKeys[] = {
    // Control bytes.
    {"\x01", EditKey::kHome, 1},
    {"\x02", EditKey::kLeft, 1},
    {"\x04", EditKey::kEndOfInput, 1},
    {"\x05", EditKey::kEnd, 1},
    {"\x06", EditKey::kRight, 1},
    {"\x08", EditKey::kBackspace, 1},
    {"\x7F", EditKey::kBackspace, 1},
    {"\x0B", EditKey::kDeleteToEnd, 1},
    {"\x0C", EditKey::kRedraw, 1},
    {"\x0E", EditKey::kDown, 1},
    {"\x10", EditKey::kUp, 1},
    {"\x15", EditKey::kDeleteToStart, 1},
    {"\x17", EditKey::kDeleteWordBefore, 1},
    {"\r", EditKey::kEnter, 1},
    {"\ra", EditKey::kEnter, 1},
    {"\r\n", EditKey::kEnter, 2},
    {"\r\r", EditKey::kEnter, 1},
    {"\n", EditKey::kEnter, 1},
    {"\n\r", EditKey::kEnter, 1},
    {std::string_view("\0", 1), EditKey::kIgnored, 1},
    {"\x03", EditKey::kInterrupt, 1},
    {"\t", EditKey::kTab, 1},
    {"\x1A", EditKey::kSuspend, 1},
    {"\x1C", EditKey::kQuit, 1},
    {"\x1F", EditKey::kUndo, 1},  // Ctrl-_ and Ctrl-/
    {"\x19", EditKey::kYank, 1},
    {"\x14", EditKey::kTranspose, 1},
    // Ctrl-X begins a key of two; before any other key it is dropped.
    {"\x18\x05", EditKey::kEditExternally, 2},
    {"\x18\x05\x05", EditKey::kEditExternally, 2},
    {"\x18"
     "a",
     EditKey::kIgnored, 1},
    {"\x18\x18\x05", EditKey::kIgnored, 1},
    {"\x18\x1b[D", EditKey::kIgnored, 1},
    {"\x18\r", EditKey::kIgnored, 1},
    // Cursor keys, CSI and SS3 forms.
    {"\x1b[A", EditKey::kUp, 3},
    {"\x1b[B", EditKey::kDown, 3},
    {"\x1b[C", EditKey::kRight, 3},
    {"\x1b[D", EditKey::kLeft, 3},
    {"\x1b[H", EditKey::kHome, 3},
    {"\x1b[F", EditKey::kEnd, 3},
    {"\x1bOA", EditKey::kUp, 3},
    {"\x1bOB", EditKey::kDown, 3},
    {"\x1bOC", EditKey::kRight, 3},
    {"\x1bOD", EditKey::kLeft, 3},
    {"\x1bOH", EditKey::kHome, 3},
    {"\x1bOF", EditKey::kEnd, 3},
    {"\x1b[1~", EditKey::kHome, 4},
    {"\x1b[7~", EditKey::kHome, 4},
    {"\x1b[4~", EditKey::kEnd, 4},
    {"\x1b[8~", EditKey::kEnd, 4},
    {"\x1b[3~", EditKey::kDelete, 4},
    {"\x1b[3;2~", EditKey::kDelete, 6},
    {"\x1b[3;5~", EditKey::kDeleteWordAfter, 6},  // Ctrl-Delete
    {"\x1b[3;7~", EditKey::kDeleteWordAfter, 6},
    // With Ctrl, Alt or Shift, Left and Right move by word.
    {"\x1b[1;5C", EditKey::kWordRight, 6},
    {"\x1b[1;5D", EditKey::kWordLeft, 6},
    {"\x1b[1;3C", EditKey::kWordRight, 6},
    {"\x1b[1;3D", EditKey::kWordLeft, 6},
    {"\x1b[1;2C", EditKey::kWordRight, 6},
    // Modifier 1 is 1 plus none: a plain arrow.
    {"\x1b[1;1C", EditKey::kRight, 6},
    {"\x1b[1;1D", EditKey::kLeft, 6},
    {"\x1b[;1D", EditKey::kLeft, 5},
    {"\x1bO5C", EditKey::kWordRight, 4},
    {"\x1bO5D", EditKey::kWordLeft, 4},
    // rxvt's Ctrl-arrows.
    {"\x1bOd", EditKey::kWordLeft, 3},
    {"\x1bOc", EditKey::kWordRight, 3},
    {"\x1bOa", EditKey::kUp, 3},
    {"\x1bOb", EditKey::kDown, 3},
    {"\x1b[1;5H", EditKey::kHome, 6},
    {"\x1b[1;5A", EditKey::kUp, 6},
    // Alt keys.
    {"\x1b"
     "b",
     EditKey::kWordLeft, 2},
    {"\x1b"
     "f",
     EditKey::kWordRight, 2},
    {"\x1b\x7F", EditKey::kDeleteWordBefore, 2},
    {"\x1b\x08", EditKey::kDeleteWordBefore, 2},
    {"\x1b"
     "d",
     EditKey::kDeleteWordAfter, 2},
    // Alt with an arrow, as some terminals send it.
    {"\x1b\x1b[C", EditKey::kWordRight, 4},
    {"\x1b\x1b[D", EditKey::kWordLeft, 4},
    {"\x1b\x1bOD", EditKey::kWordLeft, 4},
    {"\x1b\x1b[A", EditKey::kUp, 4},
    {"\x1b\x1b[3~", EditKey::kDelete, 5},
    // Two Escape keys and a key.
    {"\x1b\x1bx", EditKey::kIgnored, 1},
    {"\x1b\x1b\x1b[D", EditKey::kIgnored, 1},
    // Alt-Enter is not Enter.
    {"\x1b\r", EditKey::kLineBreak, 2},
    {"\x1b\r\n", EditKey::kLineBreak, 2},
    {"\x1b\n", EditKey::kLineBreak, 2},
    {"\x1bx", EditKey::kIgnored, 2},
    {"\x1b"
     "Ox",
     EditKey::kIgnored, 3},
    {"\x1b修", EditKey::kIgnored, 4},
    // Other keys and sequences are consumed whole.
    {"\x1bOP", EditKey::kIgnored, 3},        // F1
    {"\x1bO2P", EditKey::kIgnored, 4},       // Shift-F1
    {"\x1b[15~", EditKey::kIgnored, 5},      // F5
    {"\x1b[24;2~", EditKey::kIgnored, 7},    // Shift-F12
    {"\x1b[2~", EditKey::kIgnored, 4},       // Insert
    {"\x1b[5~", EditKey::kIgnored, 4},       // Page Up
    {"\x1b[6~a", EditKey::kIgnored, 4},      // Page Down
    {"\x1b[Z", EditKey::kBackTab, 3},        // Shift-Tab
    {"\x1b[201~", EditKey::kIgnored, 6},     // end of a paste never begun
    {"\x1b[?1;2c", EditKey::kIgnored, 7},    // a terminal's report
    {"\x1b[1 q", EditKey::kIgnored, 5},      // with an intermediate byte
    {"\x1b[<0;3;4M", EditKey::kIgnored, 9},  // a mouse report
    {"\x1b[[A", EditKey::kIgnored, 4},       // the linux console's F1
    {"\x1b[[E", EditKey::kIgnored, 4},       // and F5
    // Alt with the bytes that would start a terminal's string (OSC, DCS,
    // SOS, PM, APC) is an Alt key like any other: nothing is asked of the
    // terminal, so no string is expected from it.
    {"\x1b]0;title\x07", EditKey::kIgnored, 2},
    {"\x1bP1$r", EditKey::kIgnored, 2},
    {"\x1bXsos", EditKey::kIgnored, 2},
    {"\x1b^pm", EditKey::kIgnored, 2},
    {"\x1b_apc", EditKey::kIgnored, 2},
    {"\x1b]\x1b[D", EditKey::kIgnored, 2},
    // An ESC before a control byte is a key of its own, and so is a sequence
    // cut short by a byte that cannot belong to it.
    {"\x1b\t", EditKey::kIgnored, 1},
    {"\x1b\xFF", EditKey::kIgnored, 1},
    {"\x1b[1;\r", EditKey::kIgnored, 4},
    {"\x1b[1\x1b[D", EditKey::kIgnored, 3},
    {"\x1b[\xE4\xBF\xAE", EditKey::kIgnored, 2},
    {"\x1b[[\r", EditKey::kIgnored, 3},
    {"\x1bO\r", EditKey::kIgnored, 2},
    {"\x1bO1\x7F", EditKey::kIgnored, 3},
    // Text.
    {"a", EditKey::kInsert, 1},
    {" ", EditKey::kInsert, 1},
    {"~", EditKey::kInsert, 1},
    {"é", EditKey::kInsert, 2},
    {"修复", EditKey::kInsert, 6},  // a run of characters is one key
    {"ab\x7F", EditKey::kInsert, 2},
    {"a\u0085", EditKey::kInsert, 1},
    {"a\xFF", EditKey::kInsert, 1},
    {"ab\xE4\xBF", EditKey::kInsert, 2},
    {"\u3000", EditKey::kInsert, 3},
    {"\U0001F600", EditKey::kInsert, 4},
    {"\u00A0", EditKey::kInsert, 2},
    // C1 controls in UTF-8 are controls too.
    {"\u0080", EditKey::kIgnored, 2},
    {"\u009B", EditKey::kIgnored, 2},
    {"\u009F", EditKey::kIgnored, 2},
    // Bytes that are not UTF-8 go one by one.
    {"\xFF", EditKey::kIgnored, 1},
    {"\x9B"
     "A",
     EditKey::kIgnored, 1},
    {"\xC0\x80", EditKey::kIgnored, 1},
    {"\xED\xA0\x80", EditKey::kIgnored, 1},
    {"\xE4\xBF"
     "a",
     EditKey::kIgnored, 1},
    {"\xF4\x90\x80\x80", EditKey::kIgnored, 1},
};

TEST(KeyDecoderTest, DecodesWholeKeys) {
  for (const Case& c : kWholeKeys) {
    KeyDecoder decoder;
    decoder.Feed(c.input);
    std::optional<DecodedKey> got = decoder.Next();
    ASSERT_TRUE(got.has_value()) << Hex(c.input);
    EXPECT_EQ(got->key, c.key) << Hex(c.input);
    EXPECT_EQ(decoder.buffered(), c.input.substr(c.length)) << Hex(c.input);
    if (c.key == EditKey::kInsert) {
      EXPECT_EQ(got->text, c.input.substr(0, c.length)) << Hex(c.input);
    }
  }
}

// The beginnings of keys are waited for without limit; only a lone ESC may
// turn out to be the Escape key when nothing follows it in time.
TEST(KeyDecoderTest, WaitsForTheRestOfAKey) {
  constexpr std::string_view kBeginnings[] = {
      "\x1b[",        "\x1b[1",    "\x1b[1;", "\x1b[1;5", "\x1b[3",
      "\x1b[[",       "\x1b[?1;2", "\x1bO",   "\x1bO5",   "\x1b\xE4",
      "\x1b\xE4\xBF", "\xC3",      "\xE4",    "\xE4\xBF", "\xF0\x9F\x98",
      "\x1b[200",     "\x18",
  };
  for (std::string_view input : kBeginnings) {
    KeyDecoder decoder;
    decoder.Feed(input);
    EXPECT_FALSE(decoder.Next().has_value()) << Hex(input);
    EXPECT_FALSE(decoder.QuietLimitMs().has_value()) << Hex(input);
    decoder.TimedOut();  // no effect here
    EXPECT_FALSE(decoder.Next().has_value()) << Hex(input);
    EXPECT_EQ(decoder.buffered(), input) << Hex(input);
  }

  for (std::string_view escapes : {"\x1b", "\x1b\x1b"}) {
    KeyDecoder decoder;
    decoder.Feed(escapes);
    EXPECT_FALSE(decoder.Next().has_value()) << Hex(escapes);
    ASSERT_EQ(decoder.QuietLimitMs(), kEscapeQuietMs) << Hex(escapes);
    decoder.TimedOut();
    std::optional<DecodedKey> escape = decoder.Next();
    ASSERT_TRUE(escape.has_value()) << Hex(escapes);
    EXPECT_EQ(escape->key, EditKey::kIgnored) << Hex(escapes);
    EXPECT_TRUE(decoder.empty()) << Hex(escapes);
    // What comes after the Escape key is a key of its own, not Alt with it.
    decoder.Feed("b");
    std::optional<DecodedKey> b = decoder.Next();
    ASSERT_TRUE(b.has_value()) << Hex(escapes);
    EXPECT_EQ(b->key, EditKey::kInsert) << Hex(escapes);
    EXPECT_EQ(b->text, "b") << Hex(escapes);
  }
}

// A paste whose end marker never comes ends after a quiet gap, with what it
// holds (the marker's first bytes, if they came, left out): the keys after
// the gap are typed, Enter and the signal keys included.
TEST(KeyDecoderTest, EndsAPasteThatStaysOpen) {
  const struct {
    std::string_view input;
    std::string_view pasted;
  } kOpenPastes[] = {
      {"\x1b[200~", ""},
      {"\x1b[200~ab\r\n", "ab\r\n"},
      {"\x1b[200~a\x1b", "a"},
      {"\x1b[200~a\x1b[201", "a"},
      {"\x1b[200~a\x1b[2b", "a\x1b[2b"},
      {"x\x1b[200~修复", "修复"},
  };
  for (const auto& c : kOpenPastes) {
    KeyDecoder decoder;
    decoder.Feed(c.input);
    while (std::optional<DecodedKey> key = decoder.Next()) {
      EXPECT_EQ(key->key, EditKey::kInsert) << Hex(c.input);
    }
    ASSERT_EQ(decoder.QuietLimitMs(), kPasteQuietMs) << Hex(c.input);
    decoder.TimedOut();
    std::optional<DecodedKey> paste = decoder.Next();
    ASSERT_TRUE(paste.has_value()) << Hex(c.input);
    EXPECT_EQ(paste->key, EditKey::kPaste) << Hex(c.input);
    EXPECT_EQ(paste->text, c.pasted) << Hex(c.input);
    EXPECT_TRUE(decoder.empty()) << Hex(c.input);
    decoder.Feed("cd\x03\r");
    std::optional<DecodedKey> typed = decoder.Next();
    ASSERT_TRUE(typed.has_value()) << Hex(c.input);
    EXPECT_EQ(typed->key, EditKey::kInsert) << Hex(c.input);
    EXPECT_EQ(typed->text, "cd") << Hex(c.input);
    ASSERT_EQ(decoder.Next()->key, EditKey::kInterrupt) << Hex(c.input);
    ASSERT_EQ(decoder.Next()->key, EditKey::kEnter) << Hex(c.input);
  }

  // More of the paste before the gap goes on with it, however long it takes.
  KeyDecoder decoder;
  decoder.Feed("\x1b[200~ab");
  EXPECT_FALSE(decoder.Next().has_value());
  decoder.Feed("c\x1b[201~x");
  std::optional<DecodedKey> paste = decoder.Next();
  ASSERT_TRUE(paste.has_value());
  EXPECT_EQ(paste->key, EditKey::kPaste);
  EXPECT_EQ(paste->text, "abc");
  EXPECT_EQ(decoder.buffered(), "x");
  EXPECT_FALSE(decoder.QuietLimitMs().has_value());
}

// A string starter is Alt with that key, ignored, whether or not bytes
// follow it in the same read: what follows is typed.
TEST(KeyDecoderTest, TakesStringStartersAsAltKeys) {
  for (std::string_view alt : {"\x1b]", "\x1bP", "\x1bX", "\x1b^", "\x1b_"}) {
    for (bool same_read : {false, true}) {
      KeyDecoder decoder;
      decoder.Feed(alt);
      if (same_read) decoder.Feed("cd");
      std::optional<DecodedKey> key = decoder.Next();
      ASSERT_TRUE(key.has_value()) << Hex(alt);
      EXPECT_EQ(key->key, EditKey::kIgnored) << Hex(alt);
      EXPECT_FALSE(decoder.QuietLimitMs().has_value()) << Hex(alt);
      if (!same_read) decoder.Feed("cd");
      key = decoder.Next();
      ASSERT_TRUE(key.has_value()) << Hex(alt);
      EXPECT_EQ(key->key, EditKey::kInsert) << Hex(alt);
      EXPECT_EQ(key->text, "cd") << Hex(alt);
    }
  }
}

// The signal keys are the bytes the terminal's settings give, whatever they
// are; a byte that is no signal key (Ctrl-C after `stty intr ^X`) is an
// ordinary key, and a key that is off is none. In a paste they are bytes of
// the paste.
TEST(KeyDecoderTest, SignalKeysAreTheTerminals) {
  using Keys = std::vector<std::pair<EditKey, std::string>>;
  const struct {
    SignalKeys signal_keys;
    std::string_view input;
    Keys want;
  } kCases[] = {
      {{},
       "a\x03"
       "b\x1c\x1a",
       {{EditKey::kInsert, "a"},
        {EditKey::kInterrupt, ""},
        {EditKey::kInsert, "b"},
        {EditKey::kQuit, ""},
        {EditKey::kSuspend, ""}}},
      {{0x18, -1, 0x1A},
       "\x03\x18\x1c\x1a",
       {{EditKey::kIgnored, ""},
        {EditKey::kInterrupt, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kSuspend, ""}}},
      {{-1, -1, -1},
       "\x03\x1c\x1a",
       {{EditKey::kIgnored, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kIgnored, ""}}},
      // Keys that have other uses as editing keys, or are printable.
      {{0x7F, 'q', 0x01},
       "\x7fq\x01\x08",
       {{EditKey::kInterrupt, ""},
        {EditKey::kQuit, ""},
        {EditKey::kSuspend, ""},
        {EditKey::kBackspace, ""}}},
      {{'q', -1, -1},
       "aqb修q",
       {{EditKey::kInsert, "a"},
        {EditKey::kInterrupt, ""},
        {EditKey::kInsert, "b修"},
        {EditKey::kInterrupt, ""}}},
      // After an Escape key, and inside a paste.
      {{0x18, -1, -1},
       "\x1b\x18",
       {{EditKey::kIgnored, ""}, {EditKey::kInterrupt, ""}}},
      {{'q', -1, -1},
       "\x1bq",
       {{EditKey::kIgnored, ""}, {EditKey::kInterrupt, ""}}},
      {{0x18, 0x1C, 0x1A},
       "\x1b[200~\x18\x1c\x1a\x1b[201~",
       {{EditKey::kPaste, "\x18\x1c\x1a"}}},
      // Ctrl-X as a signal key is no prefix; a signal key after Ctrl-X is
      // that signal.
      {{0x18, -1, -1},
       "\x18\x05",
       {{EditKey::kInterrupt, ""}, {EditKey::kEnd, ""}}},
      {{0x05, -1, -1},
       "\x18\x05",
       {{EditKey::kIgnored, ""}, {EditKey::kInterrupt, ""}}},
  };
  for (const auto& c : kCases) {
    KeyDecoder decoder;
    decoder.SetSignalKeys(c.signal_keys);
    decoder.Feed(c.input);
    Keys got;
    while (std::optional<DecodedKey> key = decoder.Next()) {
      got.emplace_back(key->key, key->text);
    }
    EXPECT_EQ(got, c.want) << Hex(c.input);
  }
}

using Keys = std::vector<std::pair<EditKey, std::string>>;

// Feeds `pieces` one after the other and decodes what each makes whole.
// Runs of characters that came as separate keys are put together, since
// where they are cut depends on the reads.
Keys Decode(const std::vector<std::string_view>& pieces) {
  KeyDecoder decoder;
  Keys keys;
  for (std::string_view piece : pieces) {
    decoder.Feed(piece);
    while (std::optional<DecodedKey> key = decoder.Next()) {
      if (key->key == EditKey::kInsert && !keys.empty() &&
          keys.back().first == EditKey::kInsert) {
        keys.back().second += key->text;
      } else {
        keys.emplace_back(key->key, key->text);
      }
    }
  }
  return keys;
}

// What the terminal sends, with the keys it makes: the same whether it
// arrives whole, in two pieces cut anywhere, or byte by byte.
TEST(KeyDecoderTest, DecodesTheSameHoweverTheInputIsCut) {
  struct Stream {
    std::string bytes;
    Keys want;
  };
  const Stream kStreams[] = {
      // A typo fixed.
      {"修复登陆超时\x1b[D\x1b[D\x7f录\x1b[1;5D\x1bOH"
       "\x1b]0;标题\x1b\\\x1bOd\x1b\r\r",
       {{EditKey::kInsert, "修复登陆超时"},
        {EditKey::kLeft, ""},
        {EditKey::kLeft, ""},
        {EditKey::kBackspace, ""},
        {EditKey::kInsert, "录"},
        {EditKey::kWordLeft, ""},
        {EditKey::kHome, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kInsert, "0;标题"},
        {EditKey::kIgnored, ""},
        {EditKey::kWordLeft, ""},
        {EditKey::kLineBreak, ""},
        {EditKey::kEnter, "\r"}}},
      // Pastes hold anything up to their end marker, keys and line ends
      // included.
      {"a\x1b[200~第一行\r\n\t第二行\x1b[D\x03\x1b[201~b",
       {{EditKey::kInsert, "a"},
        {EditKey::kPaste, "第一行\r\n\t第二行\x1b[D\x03"},
        {EditKey::kInsert, "b"}}},
      {"\x1b[200~\x1b[201~\x1b[200~x\x1b[201\x1b[201~\x1b[201~",
       {{EditKey::kPaste, ""},
        {EditKey::kPaste, "x\x1b[201"},
        {EditKey::kIgnored, ""}}},
      {"\x1b[200~\x1b[200~\x1b]0;\x07\x1b[201~",
       {{EditKey::kPaste, "\x1b[200~\x1b]0;\x07"}}},
      // A paste right after the Escape key is still a paste.
      {"\x1b\x1b[200~a\rb\x1b[201~", {{EditKey::kPaste, "a\rb"}}},
      // A byte that cannot continue a character: the character is dropped
      // and the byte decoded anew.
      {"ab\xE4"
       "c\xE4\xB8\x1b[D\xE4\xB8\xAD",
       {{EditKey::kInsert, "ab"},
        {EditKey::kIgnored, ""},
        {EditKey::kInsert, "c"},
        {EditKey::kIgnored, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kLeft, ""},
        {EditKey::kInsert, "中"}}},
      // Ctrl-X Ctrl-E; Ctrl-X before any other key counts for nothing, the
      // key after it as typed alone.
      {"a\x18\x05"
       "b\x18x\x18\x18\x05\x18\x1b[D\x18\x03",
       {{EditKey::kInsert, "a"},
        {EditKey::kEditExternally, ""},
        {EditKey::kInsert, "b"},
        {EditKey::kIgnored, ""},
        {EditKey::kInsert, "x"},
        {EditKey::kIgnored, ""},
        {EditKey::kEditExternally, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kLeft, ""},
        {EditKey::kIgnored, ""},
        {EditKey::kInterrupt, ""}}},
      // Tab, and Alt with a string starter before an Enter.
      {"a\tb\x1bP\r\x1b\\\r\n",
       {{EditKey::kInsert, "a"},
        {EditKey::kTab, ""},
        {EditKey::kInsert, "b"},
        {EditKey::kIgnored, ""},
        {EditKey::kEnter, "\r"},
        {EditKey::kIgnored, ""},
        {EditKey::kEnter, "\r\n"}}},
  };
  for (const Stream& s : kStreams) {
    const std::string_view bytes = s.bytes;
    EXPECT_EQ(Decode({bytes}), s.want) << Hex(bytes);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
      // A CR LF cut apart is the terminal layer's to put together.
      if (bytes.substr(cut - 1, 2) == "\r\n") continue;
      EXPECT_EQ(Decode({bytes.substr(0, cut), bytes.substr(cut)}), s.want)
          << Hex(bytes) << "cut at " << cut;
    }
    std::vector<std::string_view> bytewise;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytewise.push_back(bytes.substr(i, 1));
    }
    if (bytes.find("\r\n") == std::string_view::npos) {
      EXPECT_EQ(Decode(bytewise), s.want) << Hex(bytes) << "byte by byte";
    }
  }
}

// Large keys arriving in the pieces a terminal hands on: each is one key
// once whole, and the keys after it still count.
TEST(KeyDecoderTest, TakesLargeKeysInPieces) {
  std::string pasted;
  for (int i = 0; pasted.size() < (1 << 20); ++i) {
    pasted += "第" + std::to_string(i) + "行\r\n";
  }
  const std::string typed(10'000'000, 't');
  for (const auto& [bytes, want] :
       {std::pair{"\x1b[200~" + pasted + "\x1b[201~x",
                  Keys{{EditKey::kPaste, pasted}, {EditKey::kInsert, "x"}}},
        std::pair{typed + "\r",
                  Keys{{EditKey::kInsert, typed}, {EditKey::kEnter, "\r"}}}}) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < bytes.size(); at += 4096) {
      pieces.push_back(std::string_view(bytes).substr(at, 4096));
    }
    EXPECT_EQ(Decode(pieces), want);
  }
}

}  // namespace
}  // namespace commitform
