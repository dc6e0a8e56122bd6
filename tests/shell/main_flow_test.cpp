/*
 * Runs the start-up code and the whole program against a VirtualConsole, which takes scripted keys
 * with their times and afterwards shows the screen, the tones and the elapsed time. The InitScreen
 * tests check what one call leaves behind on a console, and the MainFlow test plays a complete
 * session through RunProgram.
 */
#include "shell/main_flow.h"

#include <gtest/gtest.h>

#include "shell/init_screen.h"
#include "support/screen_text.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::RowHasColours;
using testing::RowUtf8;

TEST(InitScreen, ClearsDropsTypedKeysAndReportsTheDisplay) {
  // Each display unlike the one before, so that each run must set it.
  for (bool mono : {true, false, true}) {
    VirtualConsole console(36000, mono);
    console.WriteText("junk");
    // Due from the very start, so a count of zero pending keys afterwards means that InitScreen
    // threw it away.
    console.PressKey('a', 0.0);
    InitScreen(console);
    EXPECT_EQ(MonoDisplay, mono);
    EXPECT_EQ(console.PendingKeys(), 0u);
    for (int row = 1; row <= 25; ++row) ASSERT_TRUE(RowHasColours(console.Screen(), row, 1, 80, 7, 0));
    EXPECT_EQ(RowUtf8(console.Screen(), 1), std::string(80, ' '));
  }
}

TEST(InitScreen, SeedsTheGeneratorFromTheClock) {
  VirtualConsole a(1234.5), b(1234.5), c(4321.0);
  InitScreen(a);
  InitScreen(b);
  InitScreen(c);
  // One draw from each console, so first draws are compared with first draws: equal clocks must
  // agree and a different clock must not.
  const double first = a.Random();
  EXPECT_EQ(first, b.Random());
  EXPECT_NE(first, c.Random());
}

TEST(MainFlow, TitleMenuNineEndsOnAClearedScreenAfterTheLastTone) {
  VirtualConsole console;
  console.PressKey('t', 1.0);  // leaves the title screen
  console.PressKey('x', 2.0);  // a wrong menu key: Beep
  // Comes 1 ms after the wrong key, while the Beep of two ticks, about 110 ms, has hardly begun. A
  // program that ended at once would fail the last check.
  console.PressKey('9', 2.001);
  RunProgram(console);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowUtf8(console.Screen(), row), std::string(80, ' ')) << "row " << row;
    EXPECT_TRUE(RowHasColours(console.Screen(), row, 1, 80, 7, 0));
  }
  EXPECT_EQ(console.Screen().CursorRow(), 1);
  EXPECT_EQ(console.Screen().CursorColumn(), 1);
  ASSERT_EQ(console.Tones().size(), 1u);
  EXPECT_EQ(console.Tones()[0].frequency, 100);
  EXPECT_EQ(console.Tones()[0].ticks, 2);
  EXPECT_GE(console.Elapsed(), console.TonesEndAt()) << "the Beep plays to its end before the program ends";
}

}  // namespace
}  // namespace knoopspel
