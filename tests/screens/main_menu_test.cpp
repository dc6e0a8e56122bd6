/*
 * Drives the main menu with scheduled key presses until a "9" ends it, then compares the screen,
 * the beeps and the clock with what is expected. The fixture shows the title first, so the menu
 * has to draw over a used screen. Since MainMenu returns only after the last key has been handled,
 * the tests that visit another screen judge the menu as it was redrawn afterwards.
 */
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/mono_display.h"
#include "screens/title_screen.h"
#include "support/key_text.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"
#include "words/word_table.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

// Columns count from 1: Padded(35, "HOOFDMENU") gives 34 blanks, 9 letters and 37 blanks, 80 in
// total. The text must be ASCII and must fit in the row, because the subtraction is unsigned and
// would wrap to a huge length.
std::string Padded(int column, const std::string& text) {
  std::string row = std::string(column - 1, ' ') + text;
  return row + std::string(80 - (column - 1) - (text.size()), ' ');
}

// Odd shades the odd columns and Even the even ones, which makes a checkerboard; column 80 stays
// blank in both.
const std::string Odd = "▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ";
const std::string Even = " ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓  ";

std::vector<std::string> ExpectedMenu() {
  // Indexes are one below the screen rows, so rows[8] is row 9. Rows not filled in below must be
  // blank, among them row 24, where the instructions page puts its ESC hint.
  std::vector<std::string> rows(25, std::string(80, ' '));
  rows[0] = "KNOOPSPEL" + std::string(46, ' ') + "Zoek het gedeelde woord! ";
  rows[1] = rows[3] = rows[20] = rows[22] = Odd;
  rows[2] = rows[21] = Even;
  rows[8] = Padded(35, "HOOFDMENU");
  rows[11] = Padded(30, "1. Knoopspel spelen");
  rows[12] = Padded(30, "2. Instrukties");
  rows[13] = Padded(30, "9. Einde programma");
  rows[16] = Padded(33, "Maak Uw keuze");
  return rows;
}

class MainMenuTest : public ::testing::Test {
 protected:
  VirtualConsole console_;
  WordTable words_;
  void SetUp() override {
    LoadWords(words_);
    console_.SetColour(7, 0);
    console_.ClearScreen();
    // ShowTitle waits for a key, so one has to be scheduled before the call. The clock has
    // therefore reached at least 0.5 when a test body starts.
    console_.PressKey(' ', 0.5);
    ShowTitle(console_);
  }
  void ExpectMenuShown() {
    const auto expected = ExpectedMenu();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowUtf8(console_.Screen(), row), expected[row - 1]) << "row " << row;
  }
  int Beeps() const {
    int count = 0;
    // Only tones of frequency 100 lasting 2 ticks count; the comparison adds 1 or 0.
    for (const auto& tone : console_.Tones()) count += tone.frequency == 100 && tone.ticks == 2;
    return count;
  }
};

TEST_F(MainMenuTest, FirstShowingOverTheTitleScreen) {
  console_.PressKeyAfter('9', 1.0);
  MainMenu(console_, words_);
  ExpectMenuShown();
  const CellScreen& screen = console_.Screen();
  EXPECT_TRUE(RowHasColours(screen, 1, 1, 79, 7, 0));
  for (int row = 5; row <= 20; ++row) EXPECT_TRUE(RowHasColours(screen, row, 1, 79, 15, 0)) << "row " << row;
  EXPECT_TRUE(RowHasColours(screen, 24, 2, 79, 15, 0));
  // Rows 2 and 23 have the colours the title screen gave them.
  EXPECT_TRUE(RowHasColours(screen, 2, 1, 79, 10, 0));
  EXPECT_TRUE(RowHasColours(screen, 23, 1, 79, 15, 0));
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(MainMenuTest, EveryOtherKeyBeepsOnceAndChangesNothing) {
  const Key wrongKeys[] = {testing::CharKey('a'),
                           testing::CharKey('0'),
                           testing::CharKey('3'),
                           keys::Enter,
                           keys::Escape,
                           keys::F1,
                           keys::Up,
                           testing::CharKey(' ')};
  for (const auto& key : wrongKeys) console_.PressKeyAfter(key, 0.3);
  console_.PressKeyAfter('9', 0.3);
  MainMenu(console_, words_);
  EXPECT_EQ(Beeps(), 8);
  ExpectMenuShown();
}

TEST_F(MainMenuTest, BeepsComeAtTheKeyPresses) {
  console_.PressKey('x', 2.0);
  console_.PressKey('y', 3.0);
  console_.PressKey('9', 4.0);
  MainMenu(console_, words_);
  // An assertion that stops the test, because the next lines index the tones.
  ASSERT_EQ(console_.Tones().size(), 2u);
  EXPECT_NEAR(console_.Tones()[0].queuedAt, 2.0, 0.01);
  EXPECT_NEAR(console_.Tones()[1].queuedAt, 3.0, 0.01);
}

// Fifteen wrong keys at once fill the keyboard buffer; the "9" that comes
// with them pushes out the oldest and still ends the menu.
TEST_F(MainMenuTest, TheLastKeyOfABurstGetsIntoAFullBuffer) {
  // The burst must come after the menu has started polling, since keys that are already waiting
  // are thrown away.
  const double at = console_.Elapsed() + 1.0;
  console_.Type(std::string(KeyBufferPlaces, 'x'), at, 0);
  console_.PressKey('9', at);
  console_.SetIdleLimit(10);
  MainMenu(console_, words_);
  EXPECT_EQ(Beeps(), static_cast<int>(KeyBufferPlaces) - 1);
}

TEST_F(MainMenuTest, KeysTypedAheadAreDiscarded) {
  // The "9" arrives before the menu has polled once: it must not end the program.
  console_.PressKey('9', console_.Elapsed());
  // Had this "2" survived, the instructions page would have opened and beeped at the later "9".
  // Zero beeps thus shows that it was dropped as well.
  console_.PressKey('2', console_.Elapsed());
  console_.PressKey('9', console_.Elapsed() + 5.0);
  MainMenu(console_, words_);
  EXPECT_GE(console_.Elapsed(), 5.0);
  EXPECT_EQ(Beeps(), 0);
}

// The full comparison also proves that the ESC hint is gone from row 24 and that the page text has
// been wiped.
TEST_F(MainMenuTest, InstructionsThenBackRedrawsTheContent) {
  console_.PressKeyAfter('2', 0.5);
  console_.PressKeyAfter(keys::Escape, 0.5);
  console_.PressKeyAfter('9', 0.5);
  MainMenu(console_, words_);
  ExpectMenuShown();
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(MainMenuTest, AfterAnAbandonedGameTheWholeMenuReturns) {
  console_.PressKeyAfter('1', 0.5);
  console_.PressKeyAfter(keys::Escape, 1.0);
  console_.PressKeyAfter('9', 1.0);
  MainMenu(console_, words_);
  ExpectMenuShown();
  EXPECT_TRUE(RowHasColours(console_.Screen(), 25, 1, 80, 7, 0));
  EXPECT_TRUE(RowHasColours(console_.Screen(), 24, 1, 1, 7, 0));
}

// The title box differs between the two displays, but the menu must not. No title is shown here,
// so the menu also has to build its whole screen by itself.
TEST(MainMenuLooks, TheSameOnBothDisplays) {
  WordTable words;
  LoadWords(words);
  VirtualConsole colour(36000, false), mono(36000, true);
  for (VirtualConsole* console : {&colour, &mono}) {
    console->PressKey('9', 1.0);
    SetDisplayKind(*console);
    MainMenu(*console, words);
  }
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(colour.Screen().At(row, column), mono.Screen().At(row, column)) << row << "," << column;
}

}  // namespace
}  // namespace knoopspel
