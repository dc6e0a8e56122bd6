#pragma once
// What the end-to-end tests share: how long they wait for the program, the
// places of the screen they read, the way to a screen, and the checks that
// the program left the terminal as it found it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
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

// The game screen's rows and columns that the tests read.
inline constexpr int FieldRow = 17;
inline constexpr int CounterRow = 21;
inline constexpr int PairNumberColumn = 16;
inline constexpr int TimeColumn = 71;

// The number right-aligned in the five columns from `column`, if one
// stands there.
inline std::optional<long long> NumberAt(const PtyTerminal& t, int row, int column) {
  try {
    return std::stoll(t.Text(row, column, 5));
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

inline std::optional<long long> ShownTime(const PtyTerminal& t) { return NumberAt(t, CounterRow, TimeColumn); }

// The screens by a text of theirs.
inline bool AtTitle(const PtyTerminal& t) { return t.Text(10, 36, 10) == "KNOOP-SPEL"; }
inline bool AtMenu(const PtyTerminal& t) { return t.Text(12, 30, 19) == "1. Knoopspel spelen"; }

// The answer field waits on row 17 with the cursor in it, on a dot.
inline bool ShowsAnswerField(const PtyTerminal& t) {
  return t.Text(CounterRow, 5, 11) == "Woord.....:" && t.Text(CounterRow, 60, 11) == "Tijd......:" &&
         t.CursorVisible() && t.CursorRow() == FieldRow && t.Text(FieldRow, t.CursorColumn(), 1) == ".";
}

}  // namespace knoopspel::e2e

#define WAIT_FOR(terminal, condition) \
  ASSERT_TRUE((terminal).WaitUntil([&] { return condition; }, Patience)) << (terminal).ScreenText()

#define SETTLE(terminal) ASSERT_TRUE((terminal).WaitForQuiet(Settle, Patience)) << (terminal).ScreenText()

namespace knoopspel::e2e {

// From the title to a screen by keys that each bring another screen: each
// sent once the program has drawn the one before and gone quiet. Settled
// there.
inline void GoTo(PtyTerminal& terminal, const std::string& keys, bool (*arrived)(const PtyTerminal&)) {
  WAIT_FOR(terminal, AtTitle(terminal));
  for (char key : keys) {
    SETTLE(terminal);
    const std::size_t before = terminal.BytesReceived();
    terminal.Send(std::string(1, key));
    WAIT_FOR(terminal, terminal.BytesReceived() > before);
  }
  WAIT_FOR(terminal, arrived(terminal));
  SETTLE(terminal);
}

}  // namespace knoopspel::e2e
