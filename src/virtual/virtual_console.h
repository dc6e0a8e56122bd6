#pragma once
// The console for tests: the same cell screen, a virtual clock that moves a
// small step on every keyboard poll, and on to the next key or the poll's
// deadline where a real console would sleep; every presented screen kept
// for a look, keys scripted to arrive at virtual times, and every tone
// recorded. A whole screen's run takes microseconds.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/tone_schedule.h"

namespace knoopspel {

struct RecordedTone {
  double frequency;
  double ticks;
  double queuedAt;  // virtual seconds since the console started
  double startsAt;  // when it begins to sound, after the tones before it
  bool operator==(const RecordedTone&) const = default;
};

// Thrown when a screen keeps polling long after the last scripted key.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class VirtualConsole : public Console {
 public:
  static constexpr double PollStep = 0.001;  // virtual seconds per keyboard poll

  explicit VirtualConsole(double clockAtStart = 10 * 3600.0, bool monochrome = false);

  // Script: a key arriving `at` virtual seconds after the start; a char is
  // the key of that character.
  void PressKey(Key key, double at);
  void PressKey(char character, double at) { PressKey(CharacterKey(character), at); }
  // Each character of `text` as a key, `gap` seconds apart, from `at`.
  void Type(std::string_view text, double at, double gap = 0.05);
  // A key arriving `delay` seconds after the last scripted one (or now).
  void PressKeyAfter(Key key, double delay);
  void PressKeyAfter(char character, double delay) { PressKeyAfter(CharacterKey(character), delay); }
  // Polls allowed after the last scripted key before ScriptExhausted.
  void SetIdleLimit(double seconds) { idleLimit_ = seconds; }

  double Elapsed() const { return elapsed_; }
  const std::vector<RecordedTone>& Tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }
  std::size_t PendingKeys() const { return WaitingKeys() + scheduled_.size(); }
  // When the last queued tone ends, in virtual seconds.
  double TonesEndAt() const { return schedule_.EndsAt(); }
  // Keyboard polls so far, and those of them that waited.
  int Polls() const { return polls_; }
  int WaitingPolls() const { return waitingPolls_; }

  bool IsMonochrome() const override { return monochrome_; }

  // The screen as last presented, and a hook that sees every presented
  // screen.
  const CellScreen& Presented() const { return presented_; }
  std::function<void(const CellScreen&)> onPresent;

 protected:
  void Present() override;
  void GatherKeys(double longestWait) override;
  double TimeOfDay() override;
  void QueueTone(double frequency, double ticks) override;
  void WaitForTones() override;
  void Sleep(double seconds) override;

 private:
  struct ScriptedKey {
    Key key;
    double at;
  };
  static Key CharacterKey(char character) { return Key::Character(static_cast<std::uint8_t>(character)); }
  void Advance(double seconds);

  double clockAtStart_;
  bool monochrome_;
  double elapsed_ = 0;
  double idleLimit_ = 4 * 3600.0;
  double lastScripted_ = 0;
  std::vector<ScriptedKey> scheduled_;  // sorted by time
  CellScreen presented_;
  std::vector<RecordedTone> tones_;
  ToneSchedule schedule_{[this] { return elapsed_; }};
  int polls_ = 0;
  int waitingPolls_ = 0;
};

}  // namespace knoopspel
