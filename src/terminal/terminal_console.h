#pragma once
// The console for users: the cell screen presented on a real terminal
// through ncursesw, keys decoded from the terminal's bytes, tones on the
// speaker, the local wall clock.
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "terminal/colour_map.h"
#include "console/console.h"
#include "terminal/key_decoder.h"
#include "console/speaker.h"

namespace knoopspel {

struct TerminalOptions {
  bool forceMonochrome = false;
};

// Why the terminal console could not start; the message is for stderr.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalConsole : public Console {
 public:
  // Opens the speaker that plays the console's tones once the terminal is
  // known to be usable, and owns it from then on.
  using SpeakerOpener = std::function<std::unique_ptr<Speaker>()>;
  TerminalConsole(const TerminalOptions& options, const SpeakerOpener& openSpeaker);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  double Clock() override;
  bool IsMonochrome() const override { return support_ == ColourSupport::Monochrome; }

 protected:
  void Present() override;
  // Only a poll that follows an empty one blocks, so that reading away the
  // waiting keys returns as soon as they are gone, while a waiting loop
  // still sleeps between its looks.
  void GatherKeys() override;
  void QueueTone(double frequency, double ticks) override;
  void WaitForTones() override;
  void Sleep(double seconds) override;

 private:
  void PresentCells();
  void PresentTooSmall();
  void RedrawAll();
  void Suspend();
  void Resize();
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
