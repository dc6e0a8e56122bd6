#pragma once
// What the end-to-end tests share: how long they wait for the program, and
// the checks that it left the terminal as it found it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "pty_terminal.h"

namespace knoopspel::e2e {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; a healthy run takes
// a small part of it.
inline constexpr milliseconds Patience = 5000ms;
// The program reads and drops keys typed before a screen is complete, for
// about one idle poll after it has drawn; a key sent once it has been quiet
// this long counts.
inline constexpr milliseconds Settle = 100ms;

// The program under test: KNOOPSPEL_BINARY in the environment (an installed
// package, say), else the one this build made.
inline std::string ProgramBinary() {
  const char* chosen = std::getenv("KNOOPSPEL_BINARY");
  return chosen != nullptr && chosen[0] != '\0' ? chosen : KNOOPSPEL_BINARY;
}

inline void ExpectTerminalRestored(const PtyTerminal& t) {
  EXPECT_EQ(SettingsDifference(t.SettingsAtStart(), t.Settings()), "");
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.AlternateScreen()) << "the main screen is not back";
}

}  // namespace knoopspel::e2e

#define WAIT_FOR(terminal, condition) \
  ASSERT_TRUE((terminal).WaitUntil([&] { return condition; }, Patience)) << (terminal).ScreenText()

#define SETTLE(terminal) ASSERT_TRUE((terminal).WaitForQuiet(Settle, Patience)) << (terminal).ScreenText()
