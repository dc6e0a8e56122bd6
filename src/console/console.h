#pragma once
// The console every screen runs on: the text screen, the keyboard, the
// speaker and the clock. Screens and the game talk only to this interface;
// the terminal console serves users and the virtual console serves tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell_screen.h"
#include "console/random_numbers.h"

namespace knoopspel {

class Console {
 public:
  virtual ~Console() = default;

  // Text screen. Rows 1-25, columns 1-80; text is code-page-437 bytes.
  void SetColour(int foreground, int background) { screen_.SetColour(foreground, background); }
  void ClearScreen() { screen_.Clear(); }
  void PositionCursor(int row, int column, bool visible) { screen_.PositionCursor(row, column, visible); }
  void WriteText(std::string_view text) { screen_.Write(text); }
  void EndLine() { screen_.EndLine(); }
  void WriteNumber(long long value) { screen_.WriteNumber(value); }
  std::uint8_t ScreenCharacter(int row, int column) const { return screen_.At(row, column).glyph; }
  const CellScreen& Screen() const { return screen_; }

  // Keyboard, polled: "" when no key waits, else one key (see keys.h).
  virtual std::string ReadKey() = 0;
  virtual bool KeyWaiting() = 0;

  // Speaker: queues a tone (37-32767 Hz, duration in clock ticks, fractions
  // allowed) and returns at once; waits only while 32 tones are queued.
  virtual void Tone(double frequency, double ticks) = 0;
  // Waits until every queued tone has played.
  virtual void DrainTones() = 0;

  // Clock: seconds since midnight in steps of one tick, 0 again at midnight.
  virtual double Clock() = 0;
  // Returns after the given time, rounded to whole clock ticks.
  virtual void Wait(double seconds) = 0;

  // Whether the display shows no colours.
  virtual bool IsMonochrome() const = 0;

  // Uniform numbers in [0, 1), never 1.
  double Random() { return random_.Next(); }
  void Randomize(double seed) { random_.Seed(seed); }

 protected:
  CellScreen screen_;

 private:
  RandomNumbers random_;
};

// Writes text at a place with the cursor hidden, as the screens do.
inline void WriteAt(Console& console, int row, int column, std::string_view text) {
  console.PositionCursor(row, column, false);
  console.WriteText(text);
}

// Console timing shared by both consoles.
namespace ticks {
inline constexpr double PerSecond = 18.2065;
inline constexpr double SecondsPerDay = 86400.0;
// Time of day (seconds since midnight, any real value) as the clock shows it.
double ClockReading(double secondsSinceMidnight);
// A wait's real length: the seconds rounded to whole ticks.
double WaitLength(double seconds);
}  // namespace ticks

}  // namespace knoopspel
