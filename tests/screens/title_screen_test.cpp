/*
 * Checks the title screen on a colour and a monochrome console: its text row by row, its colours,
 * and the way it treats the keyboard. The parameterised fixture runs the appearance tests once per
 * display kind, with SetDisplayKind called before ShowTitle because the box colours depend on it.
 * The keyboard tests use a plain console and look at which keys are left after the title returns.
 */
#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/mono_display.h"
#include "support/key_text.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

const std::string Odd = "▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ";
const std::string Even = " ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓ ▓  ";
const std::string Blank(80, ' ');

// The inner text must be 49 columns wide: 14 + 1 + 49 + 1 + 15 = 80. This puts the frame in
// columns 15 and 65.
std::string BoxRow(const std::string& inner) { return std::string(14, ' ') + "║" + inner + "║" + std::string(15, ' '); }

// Must stay below Odd, Even and Blank, as globals in one source file are initialised from top to
// bottom and this table copies them.
const std::string ExpectedTitle[25] = {
    Blank,
    Odd,
    Even,
    Odd,
    Blank,
    Blank,
    Blank,
    std::string(14, ' ') + "╔═════════════════════════════════════════════════╗" + std::string(15, ' '),
    BoxRow(std::string(49, ' ')),
    BoxRow(std::string(20, ' ') + "KNOOP-SPEL" + std::string(19, ' ')),
    BoxRow(std::string(49, ' ')),
    BoxRow(std::string(21, ' ') + "Versie 1" + std::string(20, ' ')),
    BoxRow(std::string(18, ' ') + "Een taalpuzzel" + std::string(17, ' ')),
    BoxRow(std::string(49, ' ')),
    BoxRow(std::string(10, ' ') + "Druk op een willekeurige toets" + std::string(9, ' ')),
    BoxRow(std::string(49, ' ')),
    std::string(14, ' ') + "╚═════════════════════════════════════════════════╝" + std::string(15, ' '),
    Blank,
    Blank,
    Blank,
    Odd,
    Even,
    Odd,
    Blank,
    Blank,
};

class TitleScreen : public ::testing::TestWithParam<bool> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in a
  // member initialiser.
  VirtualConsole console_{10 * 3600.0, GetParam()};
  void SetUp() override {
    console_.SetColour(7, 0);
    console_.ClearScreen();
  }
};

TEST_P(TitleScreen, MatchesTheTableRowByRow) {
  console_.PressKey('x', 1.0);
  SetDisplayKind(console_);
  ShowTitle(console_);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(RowUtf8(console_.Screen(), row), ExpectedTitle[row - 1]) << "row " << row;
}

TEST_P(TitleScreen, ColoursOfShadeRowsAndBox) {
  console_.PressKey('x', 1.0);
  SetDisplayKind(console_);
  ShowTitle(console_);
  const CellScreen& screen = console_.Screen();
  const int shadeColours[][2] = {{2, 10}, {3, 11}, {4, 12}, {21, 13}, {22, 14}, {23, 15}};
  for (auto [row, colour] : shadeColours) EXPECT_TRUE(RowHasColours(screen, row, 1, 79, colour, 0)) << "row " << row;
  const bool mono = GetParam();
  for (int row = 8; row <= 17; ++row) {
    // Black on light grey (0 on 7) in monochrome, white on red (15 on 4) in colour.
    EXPECT_TRUE(RowHasColours(screen, row, 15, 65, mono ? 0 : 15, mono ? 7 : 4)) << "row " << row;
    EXPECT_TRUE(RowHasColours(screen, row, 1, 14, 7, 0));
    EXPECT_TRUE(RowHasColours(screen, row, 66, 80, 7, 0));
  }
  // The box colours must not leak into whatever is written next.
  EXPECT_EQ(screen.Foreground(), 7);
  EXPECT_EQ(screen.Background(), 0);
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_TRUE(console_.Tones().empty());
}

// The lambda supplies the last part of each test name, which has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Displays, TitleScreen, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Monochrome" : "Colour"; });

TEST(TitleScreenKeys, KeysTypedBeforeTheScreenAreDiscarded) {
  VirtualConsole console;
  console.PressKey('a', 0.0);
  console.PressKey(keys::F1, 0.0);
  console.PressKey('b', 2.0);
  console.PressKey('c', 3.0);
  ShowTitle(console);
  EXPECT_GE(console.Elapsed(), 2.0);
  EXPECT_LT(console.Elapsed(), 2.1);
  // An empty Key means nothing is waiting: "b" ended the title at 2.0 and "c" has not arrived yet.
  EXPECT_EQ(console.ReadKey(), Key{}) << "the key that ended the title is consumed";
  // PendingKeys also counts presses still to come, here the "c" due at 3.0.
  EXPECT_EQ(console.PendingKeys(), 1u);
}

TEST(TitleScreenKeys, AnExtendedKeyEndsItAsOneKey) {
  VirtualConsole console;
  console.PressKey(keys::Left, 0.5);
  console.PressKey('9', 0.6);
  ShowTitle(console);
  // If the extended key had been taken as two separate keys, its second half would turn up here.
  EXPECT_EQ(console.ReadKey(), Key{});
  EXPECT_EQ(console.PendingKeys(), 1u) << "only the following key is left";
}

}  // namespace
}  // namespace knoopspel
