/*
 * Queues keys on a virtual console at set times, runs the answer field over them, and checks the
 * text, the exit key, the cells on screen and the cursor. Most behaviour sits in a table of cases
 * that one parameterized test feeds through RunField; the separate tests cover two calls in a row,
 * AskAnswer, the running clock and redrawing. The keys have to be queued before the field starts,
 * since the call returns only once it reads a key that ends it.
 */
#include "game/answer_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "game/watched_console.h"
#include "support/key_text.h"
#include "support/screen_text.h"

namespace knoopspel {
namespace {

using testing::WatchedConsole;

// Rows and columns count from 1, so a field of five cells covers columns 38 to 42.
constexpr int Row = 17;
constexpr int Column = 38;

using keys::Backspace, keys::CtrlY, keys::Enter, keys::Tab, keys::Home, keys::End, keys::Left, keys::Right;
constexpr Key Esc = keys::Escape, Ins = keys::Insert, Del = keys::Delete;
// The parameter is unsigned so that codes such as 0x82 and 0xFF stay positive where plain char is
// signed.
constexpr Key Ch(unsigned char code) { return Key::Character(code); }
// An extended key comes back from the field as its negated scan code: Ext(60) ends with exit key
// -60.
constexpr Key Ext(std::uint8_t scanCode) { return Key::Extended(scanCode); }

std::vector<Key> Chars(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(testing::CharKey(c));
  return keys;
}
// Lets a case read in typing order: Ins, then the six letters of "agentx", then Enter makes eight
// keys.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct FieldCase {
  const char* name;
  std::string initial;
  int width;
  // Selects the exit keys besides Enter, which ends the field even with mask 0. A function key Fn
  // has bit n-1: 2 for F2, 512 for F10.
  int mask;
  std::vector<Key> keys;
  std::string text;  // on return
  int point;         // insertion point on return, 1 = first cell
  // The code of a character key (13 Enter, 27 Esc, 9 Tab) or the negated scan code of an extended
  // one (-59 for F1).
  int exitKey;
};

// googletest finds this through the argument's namespace and shows the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// exitKey starts at 0, which no case expects, so a field that never sets it fails the comparison.
struct FieldRun {
  std::string text;
  int exitKey = 0;
};

// The colour is set after StartClock because starting the clock leaves its own colours in effect,
// and EnterAnswer is tested here with black on grey already chosen. The text is edited in place
// inside the returned run.
FieldRun RunField(VirtualConsole& console, std::string text, int width, int mask) {
  GameClock clock(console);
  clock.StartClock();
  console.SetColour(0, 7);
  FieldRun run{std::move(text)};
  EnterAnswer(console, clock, Row, Column, width, run.text, run.exitKey, mask);
  return run;
}

class AnswerFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AnswerFieldTest, EditsAndEnds) {
  const FieldCase& c = GetParam();
  VirtualConsole console;
  // The first key comes at 0.15 s and each next one 0.05 s later, which fixes their order.
  double at = 0.1;
  for (const auto& key : c.keys) console.PressKey(key, at += 0.05);

  const FieldRun run = RunField(console, c.initial, c.width, c.mask);

  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(run.exitKey, c.exitKey);
  const CellScreen& screen = console.Screen();
  // Column counts from 1 and the string from 0, so column 38 is found at index 37.
  EXPECT_EQ(screen.RowText(Row).substr(Column - 1, c.width), c.text.substr(0, c.width)) << "the field as shown";
  EXPECT_TRUE(testing::RowHasColours(screen, Row, Column, Column + c.width - 1, 0, 7));
  EXPECT_EQ(screen.CursorRow(), Row);
  EXPECT_EQ(screen.CursorColumn(), Column + c.point - 1) << "insertion point";
  EXPECT_TRUE(screen.CursorVisible());
  // A key that ends the field too early leaves later ones queued. In F10ByItsBit, an F1 that
  // wrongly ended the field would leave F10 pending.
  EXPECT_EQ(console.PendingKeys(), 0u) << "the exit key was the last key";
}

// F2-F10, Up, Down, PageUp, PageDown, Tab and Shift+Tab: each ends the field under its own bit of the mask.
std::vector<Key> OtherExitKeys() {
  // Scan codes 60 to 68 are F2 to F10. F1 (59) is left out because the case using this list runs
  // under the F1 mask, where it would end the field at once.
  std::vector<Key> exitKeys;
  for (std::uint8_t f = 60; f <= 68; ++f) exitKeys.push_back(Ext(f));
  return exitKeys + std::vector{keys::Up, keys::Down, keys::PageUp, keys::PageDown, Tab, keys::ShiftTab};
}

// Dots count as text and only spaces as blanks: End goes to cell 5 in "AG..." but to cell 3 in "AG
// ". The insertion point stops on the last cell, so a sixth letter replaces the fifth and "agentx"
// gives AGENX. In insert mode the last cell falls off: "AGNT." with an e at cell 3 becomes AGENT.
// CtrlYKeepsInsertMode ends in CAB because c pushes AB right; overwriting would give CB.
const std::vector<FieldCase> Cases = {
    {"TypesInUpperCase", ".....", 5, ExitOnF1, Chars("agent") + std::vector{Enter}, "AGENT", 5, 13},
    {"SixthLetterReplacesTheLastInOverwrite", ".....", 5, ExitOnF1, Chars("agentx") + std::vector{Enter}, "AGENX", 5,
     13},
    {"SixthLetterReplacesTheLastInInsert", ".....", 5, ExitOnF1,
     std::vector{Ins} + Chars("agentx") + std::vector{Enter}, "AGENX", 5, 13},
    {"InsertPushesTheRestRight", "AGNT.", 5, ExitOnF1, {Ins, Right, Right, Ch('e'), Enter}, "AGENT", 4, 13},
    {"DelOnTheFirstCell", "AGENT", 5, ExitOnF1, {Del, Enter}, "GENT ", 1, 13},
    {"BackspaceRemovesTheCellBefore", "AGENT", 5, ExitOnF1, {Right, Right, Backspace, Enter}, "AENT ", 2, 13},
    {"BackspaceOnTheFirstCellDoesNothing", "AGENT", 5, ExitOnF1, {Backspace, Enter}, "AGENT", 1, 13},
    {"LeftOnTheFirstCellDoesNothing", "AGENT", 5, ExitOnF1, {Left, Enter}, "AGENT", 1, 13},
    {"RightStopsOnTheLastCell", "AGENT", 5, ExitOnF1, std::vector(6, Right) + std::vector{Enter}, "AGENT", 5, 13},
    {"EndTakesDotsAsText", "AG...", 5, ExitOnF1, {End, Enter}, "AG...", 5, 13},
    {"EndStopsAfterTheLastNonBlank", "AG   ", 5, ExitOnF1, {End, Enter}, "AG   ", 3, 13},
    {"EndLooksPastInnerBlanks", "A G  ", 5, ExitOnF1, {End, Enter}, "A G  ", 4, 13},
    {"EndOnABlankField", "     ", 5, ExitOnF1, {End, Enter}, "     ", 1, 13},
    {"HomeAfterEnd", "AGENT", 5, ExitOnF1, {End, Home, Enter}, "AGENT", 1, 13},
    {"CtrlYBlanksTheField", "AGENT", 5, ExitOnF1, {Right, Right, CtrlY, Enter}, "     ", 1, 13},
    {"CtrlYKeepsInsertMode",
     "AGENT",
     5,
     ExitOnF1,
     {Ins, CtrlY, Ch('a'), Ch('b'), Home, Ch('c'), Enter},
     "CAB  ",
     2,
     13},
    {"ShortTextIsPadded", "AB", 4, ExitOnF1, {Enter}, "AB  ", 1, 13},
    {"HighCharactersAreStoredAsTyped",
     "....",
     4,
     ExitOnF1,
     {Ch(0x82), Ch(0xFF), Ch(0x80), Enter},
     "\x82\xFF\x80.",
     4,
     13},
    {"SpaceIsTypedAsABlank", "AGENT", 5, ExitOnF1, {Right, Ch(' '), Ch('~'), Enter}, "A ~NT", 4, 13},
    {"ControlCharactersAreIgnored",
     "AG...",
     5,
     ExitOnF1,
     {Ch(0x01), Ch(0x07), Ch(0x1F), Ch(0x0A), Tab, Enter},
     "AG...",
     1,
     13},
    {"OtherExitKeysDoNothingUnderF1Mask", "AG...", 5, ExitOnF1, OtherExitKeys() + std::vector{Enter}, "AG...", 1, 13},
    {"F1EndsWithTheTextShown", ".....", 5, ExitOnF1, {Ch('a'), Ch('g'), keys::F1}, "AG...", 3, -59},
    {"EscEnds", ".....", 5, ExitOnF1, {Ch('a'), Esc}, "A....", 2, 27},
    {"EnterEndsWithoutAnyMask", "AG...", 5, 0, {keys::F1, Enter}, "AG...", 1, 13},
    {"F10ByItsBit", "AG...", 5, 512, {keys::F1, Ext(68)}, "AG...", 1, -68},
    {"F2ByItsBit", "AG...", 5, 2, {Ext(60)}, "AG...", 1, -60},
    {"UpByMask1024", "AG...", 5, ExitOnUpDown, {Tab, keys::Up}, "AG...", 1, -72},
    {"DownByMask1024", "AG...", 5, ExitOnUpDown, {keys::Down}, "AG...", 1, -80},
    {"PageUpByMask2048", "AG...", 5, ExitOnPageUpDown, {keys::Up, keys::PageUp}, "AG...", 1, -73},
    {"TabByMask4096", "AG...", 5, ExitOnTab, {keys::F1, keys::Down, Tab}, "AG...", 1, 9},
    {"ShiftTabByMask4096", "AG...", 5, ExitOnTab, {keys::ShiftTab}, "AG...", 1, -15},
    // Extended keys keep their scan codes: none of these acts as another key.
    {"CtrlLeftIsNotDel", "AGENT", 5, ExitOnF1, {Right, Right, Ext(115), Enter}, "AGENT", 3, 13},
    {"AltF4IsNotLeft", "AGENT", 5, ExitOnF1, {Right, Right, Ext(107), Enter}, "AGENT", 3, 13},
    {"AltF6IsNotRight", "AGENT", 5, ExitOnF1, {Ext(109), Enter}, "AGENT", 1, 13},
    {"AltF8IsNotEnd", "AGENT", 5, ExitOnF1, {Ext(111), Enter}, "AGENT", 1, 13},
    {"CtrlF10IsNotHome", "AGENT", 5, ExitOnF1, {Right, Right, Ext(103), Enter}, "AGENT", 3, 13},
    {"CtrlPrtScIsNotIns", "AGENT", 5, ExitOnF1, {Ext(114), Ch('x'), Enter}, "XGENT", 2, 13},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores, or googletest refuses them.
INSTANTIATE_TEST_SUITE_P(Keys, AnswerFieldTest, ::testing::ValuesIn(Cases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The first call turns insert mode on and stops at its Enter, leaving x and the second Enter for
// the next call. Had the mode carried over, x would push the word right and give XAGEN instead of
// XGENT.
TEST(AnswerField, EveryCallStartsInOverwriteMode) {
  VirtualConsole console;
  console.PressKey(Ins, 0.1);
  console.PressKey(Enter, 0.2);
  console.PressKey('x', 0.3);
  console.PressKey(Enter, 0.4);
  FieldRun first = RunField(console, "AGENT", 5, ExitOnF1);
  FieldRun second = RunField(console, first.text, 5, ExitOnF1);
  EXPECT_EQ(second.text, "XGENT");
}

// Up and Tab come before F1, so if either ended the field the exit key would be -72 or 9 instead
// of -59.
TEST(AnswerField, AskAnswerSetsTheFieldColoursAndEndsOnlyOnEnterEscOrF1) {
  VirtualConsole console;
  console.PressKey(keys::Up, 0.1);
  console.PressKey(Tab, 0.2);
  console.PressKey(keys::F1, 0.3);
  GameClock clock(console);
  clock.StartClock();  // leaves yellow on black in effect
  std::string text = ".....";
  int exitKey = 0;
  AskAnswer(console, clock, text, Row, Column, 5, exitKey);
  EXPECT_EQ(exitKey, -59);
  EXPECT_TRUE(testing::RowHasColours(console.Screen(), Row, Column, Column + 4, 0, 7));
}

TEST(AnswerField, ClockRunsWhileWaitingAndTheCursorComesBackToTheInsertionPoint) {
  WatchedConsole console;
  int misplaced = 0;
  // Runs as the field reads keys, when any drawing by the clock must already be undone: cursor
  // visible at cell 3, colours back to black on grey.
  console.onReadKey = [&](WatchedConsole& c) {
    const CellScreen& s = c.Screen();
    if (c.Elapsed() < 0.05) return;  // the insertion point reaches cell 3 at 0.02
    if (!s.CursorVisible() || s.CursorRow() != Row || s.CursorColumn() != Column + 2 || s.Foreground() != 0 ||
        s.Background() != 7)
      ++misplaced;
  };
  console.PressKey(Right, 0.01);
  console.PressKey(Right, 0.02);
  // The long wait lets five whole seconds pass on the clock while the field has nothing to read.
  console.PressKey(Enter, 5.2);
  GameClock clock(console);
  clock.StartClock();
  console.SetColour(0, 7);
  std::string text = ".....";
  int exitKey = 0;
  EnterAnswer(console, clock, Row, Column, 5, text, exitKey, ExitOnF1);
  EXPECT_EQ(clock.TotalTime, 5);
  EXPECT_EQ(testing::RowUtf8(console.Screen(), 21, 71, 75), "    5");
  EXPECT_EQ(misplaced, 0);
}

// The hook plants a # in the last cell before the first key at 0.2 s. Right, End and Ins change
// the position or the mode but not the text, so the mark must survive them all.
TEST(AnswerField, CursorMovesDoNotRewriteTheField) {
  WatchedConsole console;
  console.onReadKey = [](WatchedConsole& c) {
    if (c.Elapsed() < 0.1) return;
    // Something else writes into the field; only a change of the text may wipe it.
    c.PositionCursor(Row, Column + 4, false);
    c.WriteText("#");
    // Puts the cursor back on the first cell, where the insertion point still is before any key
    // has arrived.
    c.PositionCursor(Row, Column, true);
    // The mark is written once only; writing it again at a later read would hide a redraw that had
    // wiped it.
    c.onReadKey = nullptr;
  };
  console.PressKey(Right, 0.2);
  console.PressKey(End, 0.3);
  console.PressKey(Ins, 0.4);
  console.PressKey(Enter, 0.5);
  RunField(console, "AGENT", 5, ExitOnF1);
  EXPECT_EQ(console.ScreenCharacter(Row, Column + 4), '#');
}

}  // namespace
}  // namespace knoopspel
