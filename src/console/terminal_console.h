#pragma once
// The console for users: the cell screen presented on a real terminal
// through ncursesw, keys decoded from the terminal's bytes, tones on the
// speaker, the local wall clock.
#include <array>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "console/colour_map.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/speaker.h"

namespace knoopspel {

struct TerminalOptions {
  bool forceMonochrome = false;
  bool silent = false;
};

// Why the terminal console could not start; the message is for stderr.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& options);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  std::string ReadKey() override;
  bool KeyWaiting() override;
  void Tone(double frequency, double ticks) override;
  void DrainTones() override;
  double Clock() override;
  void Wait(double seconds) override;
  bool IsMonochrome() const override { return support_ == ColourSupport::Monochrome; }

 private:
  void Present();
  void PresentCells();
  void PresentTooSmall();
  void RedrawAll();
  void Suspend();
  void Resize();
  // Presents the screen, then gathers input, blocking briefly if no key waits.
  void Pump();
  // Reads what the terminal sends within `timeoutMs` (less if a pending
  // escape sequence times out sooner) and acts on signals.
  void Gather(int timeoutMs);
  void ReadInput();
  void TakeDecoded(double now);
  void HandleSignals();
  bool LargeEnough() const;

  void* cursesScreen_ = nullptr;  // the curses SCREEN
  ColourSupport support_;
  bool utf8_;
  KeyBuffer input_;
  std::deque<std::string> keys_;
  std::unique_ptr<Speaker> speaker_;
  std::array<Cell, CellScreen::Rows * CellScreen::Columns> shown_{};
  bool shownValid_ = false;
  bool tooSmallShown_ = false;
  bool lastPollFoundNothing_ = false;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  int shownCursor_ = -1;  // curses cursor visibility last set
  int terminalRows_ = 0;
  int terminalColumns_ = 0;
  int pairsUsed_ = 0;
  std::array<short, 16 * 8> pairOf_{};
};

}  // namespace knoopspel
