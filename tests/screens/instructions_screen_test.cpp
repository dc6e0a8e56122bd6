/*
 * Runs the instructions page on a virtual console, with the key presses queued before
 * ShowInstructions is called, and then inspects the cells, tones and clock it leaves behind. The
 * fixture first draws a banner and the shade rows, so a test can tell whether the page leaves its
 * surroundings alone. Each test queues an ESC, because that is the key that makes the call return.
 */
#include "screens/instructions_screen.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "screens/shade_lines.h"
#include "support/key_text.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

constexpr Key Esc = keys::Escape;

// Entry 0 belongs on screen row 6 and entry 13 on row 19. The text is plain ASCII, so bytes can be
// counted as columns.
const char* const PageText[] = {
    "INSTRUKTIES",
    "",
    "In dit spel krijgt U achtereenvolgens 10 combinaties van 2 woorden te",
    "zien, waarbij de woorden een gemeenschappelijk deel hebben.",
    "Bijvoorbeeld de woorden stoppelBAARD en BAARDgroei, waarvan BAARD het",
    "gemeenschappelijke deel is.",
    "U krijgt de 2 woorden te zien, waarbij het gemeenschappelijke deel is",
    "vervangen door puntjes. U moet nu raden wat er op de plaats van de",
    "puntjes hoort te staan.",
    "De bedoeling is dat U in een zo kort mogelijke totaaltijd alle woorden",
    "raadt. Bij een fout antwoord blijft U bij hetzelfde woord, met F1 kunt",
    "U een woord opvragen waar U niet uitkomt in ruil voor 50 strafseconden.",
    "Een nederlandse IJ wordt ingevuld als een dubbele letter (dus I + J).",
    "U kunt het spel tussentijds afbreken met ESCAPE.",
};

class InstructionsTest : public ::testing::Test {
 protected:
  VirtualConsole console_;
  void SetUp() override {
    console_.SetColour(7, 0);
    console_.ClearScreen();
    console_.PositionCursor(1, 1, false);
    console_.WriteText("banner");
    DrawTopShadeRows(console_);
    DrawBottomShadeRows(console_);
  }
  // Counts tones of any pitch or length, so a stray sound shows up too.
  std::size_t Beeps() const { return console_.Tones().size(); }
};

TEST_F(InstructionsTest, PageMatchesTheTable) {
  console_.PressKey(Esc, 1.0);
  ShowInstructions(console_);
  const CellScreen& screen = console_.Screen();
  EXPECT_EQ(RowUtf8(screen, 5), std::string(80, ' '));
  for (int row = 6; row <= 19; ++row) {
    std::string expected = std::string(4, ' ') + PageText[row - 6];
    // Four leading blanks leave room for at most 76 characters of text in the 80 columns.
    expected.resize(80, ' ');
    EXPECT_EQ(RowUtf8(screen, row), expected) << "row " << row;
  }
  EXPECT_EQ(RowUtf8(screen, 20), std::string(80, ' '));
  EXPECT_EQ(RowUtf8(screen, 24, 1, 27), " Esc. Terug naar hoofdmenu ");
  for (int row = 5; row <= 20; ++row) EXPECT_TRUE(RowHasColours(screen, row, 1, 79, 15, 0)) << "row " << row;
  EXPECT_TRUE(RowHasColours(screen, 24, 2, 6, 15, 0));
  EXPECT_TRUE(RowHasColours(screen, 24, 7, 26, 7, 0));
  EXPECT_EQ(RowUtf8(screen, 1, 1, 6), "banner") << "the banner stays";
  EXPECT_TRUE(RowHasColours(screen, 22, 1, 79, 14, 0)) << "the shade rows stay";
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(InstructionsTest, OnlyEscLeavesEveryOtherKeyBeepsOnce) {
  // The last entry shares its code with ESC but is an extended key. A page that compared codes
  // alone would return there, after five beeps instead of six.
  const Key others[] = {keys::Enter,
                        testing::CharKey('a'),
                        testing::CharKey('9'),
                        keys::F1,
                        keys::Left,
                        Key::Extended(keys::Escape.Code())};
  double at = 1.0;
  // The wrong keys land at 1.5, 2.0 and so on up to 4.0, and ESC follows at 4.5.
  for (const auto& key : others) console_.PressKey(key, at += 0.5);
  console_.PressKey(Esc, at += 0.5);
  ShowInstructions(console_);
  EXPECT_EQ(Beeps(), std::size(others));
  EXPECT_GE(console_.Elapsed(), at);
}

// This page must not empty the keyboard buffer on entry, as the title and the menu do: x and y
// beep, ESC returns, and z is left for the next reader.
TEST_F(InstructionsTest, TypedAheadKeysAreKeptAndHandledInTurn) {
  console_.PressKey('x', 0.0);
  console_.PressKey('y', 0.0);
  console_.PressKey(Esc, 0.0);
  console_.PressKey('z', 0.0);
  ShowInstructions(console_);
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_LT(console_.Elapsed(), 0.01) << "a waiting ESC returns at once";
  EXPECT_EQ(console_.ReadKey(), testing::CharKey('z'));
}

}  // namespace
}  // namespace knoopspel
