#pragma once
// The console for users: the cell screen presented on a real terminal
// through its terminfo description, keys decoded from the terminal's bytes,
// tones on the speaker, the local wall clock.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/speaker.h"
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

// Runs an action when it goes out of scope: the console is built from steps
// that each leave one of these behind, so that a console that fails half way
// through its construction leaves the terminal, the signal handlers and the
// screen as they were, and one that ends undoes its steps in reverse order.
class Undo {
 public:
  explicit Undo(std::function<void()> action) : action_(std::move(action)) {}
  ~Undo() {
    if (action_) action_();
  }
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

 private:
  std::function<void()> action_;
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

  bool IsMonochrome() const override { return support_ == ColourSupport::Monochrome; }

 protected:
  void Present() override;
  // Reads everything the terminal has sent. With `mayWait` and no key, blocks
  // until a key comes, or, when the clock was read since the last poll,
  // until its reading next changes: nothing the caller can see changes
  // sooner, and a waiting screen costs no wake-ups.
  void GatherKeys(PollWait wait) override;
  double ReadClock() override;
  void QueueTone(double frequency, double ticks) override;
  void WaitForTones() override;
  void Sleep(double seconds) override;

 private:
  void Suspend();
  void Resize();
  // Waits at most until `deadline` (monotonic seconds, negative: no limit)
  // for input or a signal, then reads what came.
  void AwaitInput(double deadline);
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
  std::unique_ptr<Speaker> speaker_;
  std::optional<ScreenPainter> painter_;
  std::optional<Undo> screenLeft_;  // the program's own screen (the alternate one where there is one)
  bool tooSmallShown_ = false;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  int terminalRows_ = 0;
  int terminalColumns_ = 0;
};

}  // namespace knoopspel
