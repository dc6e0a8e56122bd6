#pragma once
// The console in a browser tab: the cells drawn by the text-mode renderer
// onto the page's canvas, keys from the page's pressKey, tones as a
// schedule of square waves in the page's audio, the clock from the date.
// Every wait yields to the browser (Asyncify), so the screens' blocking
// loops run unchanged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/tone_schedule.h"
#include "render/damage_map.h"
#include "render/text_mode_image.h"

namespace knoopspel {

struct WebOptions {
  bool monochrome = false;
  bool silent = false;
};

class WebConsole : public Console {
 public:
  explicit WebConsole(const WebOptions& options);

  // The console the page shows, null before it exists.
  static WebConsole* OnPage();

  bool IsMonochrome() const override { return options_.monochrome; }

  // After the program's end: waits for the key or click that starts it again.
  void AwaitRestart();

  // A key from the page, straight into the keyboard buffer; dropped after
  // the program's end, where the page takes keys for a new start.
  void Press(Key key);

  // The cells last presented and the blink phase the canvas shows them in.
  const CellScreen& Presented() const { return damage_.Shown(); }
  BlinkPhase PhaseShown() const { return damage_.ShownPhase(); }

  // A blink turned while the program waits: the turned cells drawn again.
  // Returns the milliseconds until the next turn, -1 when nothing blinks.
  double BlinkTurned();

  // The presented screen for the page's screen reader: a row (1-25) as
  // NUL-terminated UTF-8, valid until the next call; the cursor as
  // row * 256 + column, or 0 while it is hidden; whether a row blinks.
  const char* RowText(int row);
  int CursorPlace() const;
  bool RowBlinks(int row) const;

 protected:
  void Present() override;
  // Nothing the caller can see changes before a key comes or `longestWait`
  // has passed (the blinks turn by themselves), so an empty poll that may
  // wait yields to the browser until the first of these.
  void GatherKeys(double longestWait) override;
  double TimeOfDay() override;
  void QueueTone(double frequency, double ticks) override;
  void WaitForTones() override;
  void Sleep(double seconds) override;

 private:
  // Page time in seconds (monotonic).
  static double Now();
  // Waits until `until` (page seconds), the blinks turning meanwhile;
  // keys typed meanwhile go into the keyboard buffer.
  void PauseUntil(double until);
  // Yields to the browser until `until` (page seconds, UntilKey: no end),
  // or sooner for a key with `wakeOnKey`. Meanwhile the page's timer turns
  // the blinks (BlinkTurned) without waking the program.
  void WaitUntil(double until, bool wakeOnKey);
  // Until the next blink turn on the screen, -1 when nothing blinks.
  double MillisecondsToBlink(double now) const;
  // Draws the presented cells again when the blink phase has changed.
  void RedrawIfBlinked();
  // Bit r - 1 for each row r whose characters differ from those presented.
  std::uint32_t RowsWithNewText() const;
  // Draws the cells the damage map marks and puts the rectangles that hold
  // them on the canvas.
  void Draw();

  WebOptions options_;
  bool ended_ = false;
  DamageMap damage_;  // what the canvas shows: the cells last presented, in a blink phase
  std::uint64_t presentedVersion_ = ~std::uint64_t{0};
  ScreenBlinking blinking_;
  std::unique_ptr<std::uint32_t[]> pixels_;  // the canvas's picture, as RGBA bytes
  std::vector<int> dirty_;                   // x, y, width, height of each rectangle put
  std::string rowText_;
  ToneSchedule schedule_{Now};  // in page seconds
};

}  // namespace knoopspel
