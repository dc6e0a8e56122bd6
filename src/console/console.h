#pragma once
// The console every screen runs on: the text screen, the keyboard, the
// speaker and the clock. Screens and the game talk only to this interface;
// each front end (the terminal, the virtual console of the tests) fills in
// the protected hooks.
//
// When the screen is seen: the cells are presented, that is, handed to
// whatever shows them, at every keyboard poll (ReadKey, KeyWaiting), at the
// start of every Wait and of DrainTones, and so before the program ends.
// A screen that writes and then pauses is seen during its pause; nothing
// written is seen before one of these calls.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/cell_screen.h"
#include "console/keys.h"
#include "console/random_numbers.h"

namespace knoopspel {

// The speaker's range of frequencies and the places of its tone queue.
inline constexpr double LowestToneFrequency = 37;
inline constexpr double HighestToneFrequency = 32767;
inline constexpr std::size_t ToneQueuePlaces = 32;
// The longest tone, in clock ticks: what a 16-bit count of ticks holds, a
// little over an hour. Longer lengths are taken for mistakes; a length of
// 1e15 ticks would keep the speaker busy for millions of years.
inline constexpr double LongestToneTicks = 65535;
// Keys that wait unread at most, as in the PC's keyboard buffer. A key that
// comes while it is full pushes out the oldest, so the key pressed last
// always gets in.
inline constexpr std::size_t KeyBufferPlaces = 15;

// Throws std::out_of_range for a frequency outside the speaker's range or a
// length outside 0 to LongestToneTicks (NaN and infinities included).
void CheckTone(double frequency, double ticks);

// Thrown out of a console call when the program must end at once (Ctrl+C,
// SIGTERM, the terminal gone, the window closed). Carries the signal that
// ended it, or 0 for an ordinary end.
struct ProgramInterrupted : std::runtime_error {
  explicit ProgramInterrupted(int signalNumber) : std::runtime_error("interrupted"), signal(signalNumber) {}
  int signal;
};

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

  // Keyboard, polled: no key (Key{}) when none waits, else one key.
  // KeyWaiting never waits. A ReadKey that follows an empty poll may wait
  // for as long as nothing the caller can see changes: until a key comes,
  // or, when the caller has read the clock since its last poll, until the
  // clock's next reading (or the reading named by WakeAtReading). So a loop
  // that polls for a key sleeps instead of spinning.
  // Virtual only so that a test can watch the polls.
  virtual Key ReadKey();
  virtual bool KeyWaiting();

  // Speaker: queues a tone (37-32767 Hz, duration in clock ticks, fractions
  // allowed) and returns at once; waits only while 32 tones are queued.
  void Tone(double frequency, double ticks);
  // Waits until every queued tone has played.
  void DrainTones();

  // Clock: seconds since midnight in steps of one tick, 0 again at midnight.
  double Clock();
  // Tells the next poll, after a look at the clock, that nothing the caller
  // shows changes before the clock reads `reading`: an empty ReadKey may
  // sleep until then rather than until the next tick. A later Clock() and
  // every poll forget it.
  void WakeAtReading(double reading);
  // Returns after the given time, rounded to whole clock ticks.
  void Wait(double seconds);

  // Whether the display shows no colours.
  virtual bool IsMonochrome() const = 0;

  // Uniform numbers in [0, 1), never 1.
  double Random() { return random_.Next(); }
  void Randomize(double seed) { random_.Seed(seed); }

 protected:
  // The longest wait of a poll that must find a key before it returns.
  static constexpr double UntilKey = std::numeric_limits<double>::infinity();

  // Hands the cells to whatever shows them; may skip an unchanged screen.
  virtual void Present() = 0;
  // Looks for keys and adds them with AddKey; with no key found, it may
  // block for up to `longestWait` seconds (0: not at all; UntilKey: until
  // one comes), and returns sooner once one has come.
  virtual void GatherKeys(double longestWait) = 0;
  // The time of day in seconds since midnight, as finely as the front end
  // knows it; the clock shows it in whole ticks.
  virtual double TimeOfDay() = 0;
  virtual void QueueTone(double frequency, double ticks) = 0;
  virtual void WaitForTones() = 0;
  // Returns after `seconds` of real (or virtual) time.
  virtual void Sleep(double seconds) = 0;

  // While KeyBufferPlaces keys wait, the oldest of them gives way.
  void AddKey(Key key) {
    if (keys_.size() == KeyBufferPlaces) keys_.pop_front();
    keys_.push_back(key);
  }
  bool HasKeys() const { return !keys_.empty(); }
  std::size_t WaitingKeys() const { return keys_.size(); }

  CellScreen screen_;

 private:
  // How long the coming poll may wait when it finds no key.
  double LongestWait();
  void ForgetClockLook();

  RandomNumbers random_;
  std::deque<Key> keys_;
  bool lastPollEmpty_ = false;
  bool clockReadSincePoll_ = false;
  std::optional<double> wakeReading_;  // from WakeAtReading, until the next poll
};

// Writes text at a place with the cursor hidden, as the screens do.
inline void WriteAt(Console& console, int row, int column, std::string_view text) {
  console.PositionCursor(row, column, false);
  console.WriteText(text);
}

// Reads and drops every key already waiting; true when ESC was among them.
bool DiscardWaitingKeys(Console& console);

// Console timing shared by every console.
namespace ticks {
inline constexpr double PerSecond = 18.2065;
inline constexpr double SecondsPerDay = 86400.0;
// Time of day (seconds since midnight, any real value) as the clock shows it.
double ClockReading(double secondsSinceMidnight);
// A wait's real length: the seconds rounded to whole ticks.
double WaitLength(double seconds);
// The reading one tick after `reading`: 0 again after the last tick of the day.
double NextReading(double reading);
// Real seconds from a time of day until the clock shows `reading`, with half
// a millisecond to spare, so that a wake-up then sees it. A reading less than
// half a day behind counts as passed; midnight lies between a reading early
// in the day and a time of day late in it.
double UntilReading(double reading, double timeOfDay);
// Real seconds from a time of day until the clock's reading next changes.
double UntilNextReading(double timeOfDay);
}  // namespace ticks

}  // namespace knoopspel
