#pragma once
// The console for users: the cell screen presented on a real terminal
// through its terminfo description, keys decoded from the terminal's bytes,
// tones on the speaker, the local wall clock.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/real_time_console.h"
#include "console/speaker.h"
#include "console/undo.h"
#include "terminal/colour_map.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_painter.h"

namespace knoopspel {

struct TerminalOptions {
  bool forceMonochrome = false;
};

// Why the terminal console could not start, for stderr: what() is the
// English text as the translation catalogue (po/) has it, `%s` standing for
// `detail`; the catalogue takes in the text of every TerminalUnavailable(...).
struct TerminalUnavailable : std::runtime_error {
  explicit TerminalUnavailable(const char* text, std::string filling = {})
      : std::runtime_error(text), detail(std::move(filling)) {}
  std::string detail;
};

// The bytes that move the cursor to `row`, `column` (both from 0) by the
// terminal's cursor addressing `cup`, as terminfo formats them (padding
// left in). The form nearly every terminal has (xterm, the Linux console,
// screen, tmux) is formatted here directly: terminfo's formatter costs about
// a microsecond a move, and a screen's first frame makes hundreds.
std::string CursorAddress(const std::string& cup, int row, int column);

class TerminalConsole : public RealTimeConsole {
 public:
  // Opens the speaker once the terminal is known to be usable.
  TerminalConsole(const TerminalOptions& options, const SpeakerOpener& openSpeaker);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool IsMonochrome() const override { return support_ == ColourSupport::Monochrome; }

 protected:
  void Present() override;
  // Signals noted, and everything the terminal has sent.
  void TakeInput() override;
  // Waits for input or a signal, or for the end of an ESC that may begin a
  // sequence, at most until `deadline`.
  void AwaitInput(double deadline) override;

 private:
  // Gives the terminal back as it was and stops, as Ctrl+Z asks.
  void Suspend();
  // Takes the terminal again after a stop of any kind (Ctrl+Z, or SIGSTOP
  // from outside): its settings, its screen and every cell.
  void Resume();
  void Resize();
  // Reads all the terminal has to give, with the time it was found empty.
  void ReadWaiting();
  void TakeDecoded(const std::vector<DecodedKey>& decoded);
  void HandleSignals();
  bool LargeEnough() const;
  // Writes all of `bytes`, waiting for the terminal as long as it takes, but
  // ends the program at once when a signal asks for it.
  void Write(const std::string& bytes);
  // Writes at the end: gives up after about a second, dropping output the
  // terminal never took.
  void WriteAtExit(const std::string& bytes);
  void EnterScreen();
  // On a terminal without an alternate screen, a program that ends on a
  // blank screen leaves it blank (`clearScreen`).
  void LeaveScreen(bool clearScreen);
  bool ScreenIsBlank() const;

  ColourSupport support_ = ColourSupport::Monochrome;
  bool utf8_ = false;
  KeyBuffer input_;
  std::string enterScreen_, leaveScreen_;  // to the program's own screen and back
  std::string crashRestore_;
  // In the order of construction; each Undo puts back what the step before it did.
  std::optional<Undo> description_;  // the terminfo entry loaded
  int output_ = -1;                  // the terminal, opened again for writes that never block
  std::optional<Undo> outputClosed_;
  std::optional<Undo> signalsRestored_;
  std::optional<Undo> settingsRestored_;
  std::optional<ScreenPainter> painter_;
  std::optional<Undo> screenLeft_;  // the program's own screen (the alternate one where there is one)
  bool tooSmallShown_ = false;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  int terminalRows_ = 0;
  int terminalColumns_ = 0;
};

}  // namespace knoopspel
