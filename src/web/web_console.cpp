#include "web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/browser_keys.h"
#include "console/colours.h"
#include "console/cp437.h"

// The page's side, in web_library.js.
extern "C" {
void knoopspel_show(const std::uint8_t* rgba, const int* rectangles, int count);
void knoopspel_wait(double ms, int wakeOnKey, double blinkMs);
double knoopspel_clock();
void knoopspel_tone(double frequency, double startMs, double endMs, int continues);
void knoopspel_await_restart();
void knoopspel_rows_presented(std::uint32_t rowMask);
}

namespace knoopspel {

namespace {

WebConsole* PageConsole = nullptr;

// Whole milliseconds, rounded up: a timer the browser cuts short to the
// millisecond would wake just before the moment waited for.
double WholeMilliseconds(double seconds) { return std::ceil(std::max(0.0, seconds) * 1000); }

}  // namespace

// The canvas starts black (it has no alpha), as a blank screen shows, and
// the picture is black from the start too: the page may put all of it
// before the program has drawn all of it. It is an array rather than a
// vector (built for size, a vector would set each of its million bytes by a
// call of its own), drawn in the canvas's own bytes so that the page takes
// it as it is, and made black by copying what is black already, 18 bulk
// copies: a loop over every pixel made the browser optimise all of the
// start-up code it sits in, on another thread, and the page's own compiling
// waited for that (the title came a fifth later).
WebConsole::WebConsole(const WebOptions& options) : options_(options), pixels_(new std::uint32_t[ImagePixels]) {
  std::uint32_t* pixels = pixels_.get();
  pixels[0] = InLayout(TextModePalette[0], PixelLayout::RgbaBytes);
  for (std::size_t filled = 1; filled < ImagePixels; filled *= 2)
    std::memcpy(pixels + filled, pixels, std::min(filled, ImagePixels - filled) * sizeof *pixels);
  damage_.Assume(CellScreen{}, BlinkPhase{});
  PageConsole = this;
}

WebConsole* WebConsole::OnPage() { return PageConsole; }

double WebConsole::Now() { return emscripten_get_now() / 1000.0; }

void WebConsole::Present() {
  if (presentedVersion_ == screen_.Version()) {
    RedrawIfBlinked();
    return;
  }
  presentedVersion_ = screen_.Version();
  blinking_ = BlinkingOf(screen_);
  const std::uint32_t newText = RowsWithNewText();
  damage_.Update(screen_, VisiblePhase(blinking_, Now()));
  Draw();
  if (newText != 0) knoopspel_rows_presented(newText);
}

// The screen reader reads text only: a present that changes colours alone
// (the first, black one, say) gives it nothing to read again.
std::uint32_t WebConsole::RowsWithNewText() const {
  std::uint32_t rows = 0;
  const CellScreen& shown = damage_.Shown();
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    const auto now = screen_.RowCells(row);
    const auto before = shown.RowCells(row);
    const bool same = std::equal(now.begin(), now.end(), before.begin(),
                                 [](const Cell& a, const Cell& b) { return a.glyph == b.glyph; });
    if (!same) rows |= 1u << (row - 1);
  }
  return rows;
}

void WebConsole::RedrawIfBlinked() {
  if (!blinking_.Any()) return;
  const BlinkPhase phase = VisiblePhase(blinking_, Now());
  if (phase == damage_.ShownPhase()) return;
  damage_.Update(damage_.Shown(), phase);
  Draw();
}

// A run of rows with a marked cell becomes one rectangle, as wide as the
// marks in those rows reach; a blink flip or a typed letter touches a few
// cells, and only their pixels are drawn and put. A present that changes
// nothing visible puts nothing.
void WebConsole::Draw() {
  dirty_.clear();
  int firstRow = 0, firstColumn = 0, lastColumn = 0;  // the rectangle being gathered, in cells
  auto closeRectangle = [&](int endRow) {
    if (firstRow == 0) return;
    const int x = (firstColumn - 1) * CellWidth, width = (lastColumn - firstColumn + 1) * CellWidth;
    const int y = (firstRow - 1) * CellHeight, height = (endRow - firstRow) * CellHeight;
    dirty_.insert(dirty_.end(), {x, y, width, height});
    firstRow = 0;
  };
  const CellScreen& shown = damage_.Shown();
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    const ColumnSpan changed = damage_.ChangedColumns(row);
    if (changed.first == 0) {
      closeRectangle(row);
      continue;
    }
    for (int column = changed.first; column <= changed.last; ++column)
      if (damage_.Changed(row, column))
        RenderCell(shown, row, column, options_.monochrome, damage_.ShownPhase(), pixels_.get(),
                   PixelLayout::RgbaBytes);
    if (firstRow == 0) {
      firstRow = row;
      firstColumn = changed.first;
      lastColumn = changed.last;
    } else {
      firstColumn = std::min(firstColumn, changed.first);
      lastColumn = std::max(lastColumn, changed.last);
    }
  }
  closeRectangle(CellScreen::Rows + 1);
  if (!dirty_.empty())
    knoopspel_show(reinterpret_cast<const std::uint8_t*>(pixels_.get()), dirty_.data(),
                   static_cast<int>(dirty_.size() / 4));
}

const char* WebConsole::RowText(int row) {
  rowText_.clear();
  for (int column = 1; column <= CellScreen::Columns; ++column)
    rowText_ += cp437::Utf8(cp437::ToUnicode(Presented().At(row, column).glyph));
  return rowText_.c_str();
}

int WebConsole::CursorPlace() const {
  const CellScreen& presented = Presented();
  return presented.CursorVisible() ? presented.CursorRow() * 256 + presented.CursorColumn() : 0;
}

bool WebConsole::RowBlinks(int row) const {
  for (int column = 1; column <= CellScreen::Columns; ++column)
    if (Presented().At(row, column).foreground >= colour::Blink) return true;
  return false;
}

void WebConsole::Press(Key key) {
  if (!ended_) AddKey(key);
}

void WebConsole::GatherKeys(double longestWait) {
  if (longestWait <= 0) return;
  const double end = longestWait == UntilKey ? UntilKey : Now() + longestWait;
  while (!HasKeys() && Now() < end) WaitUntil(end, true);
}

double WebConsole::MillisecondsToBlink(double now) const {
  const double next = NextVisibleChange(blinking_, now);
  return std::isinf(next) ? -1 : WholeMilliseconds(next - now);
}

double WebConsole::BlinkTurned() {
  RedrawIfBlinked();
  return MillisecondsToBlink(Now());
}

void WebConsole::WaitUntil(double until, bool wakeOnKey) {
  const double now = Now();
  knoopspel_wait(until == UntilKey ? -1 : WholeMilliseconds(until - now), wakeOnKey ? 1 : 0, MillisecondsToBlink(now));
  RedrawIfBlinked();
}

void WebConsole::PauseUntil(double until) {
  while (Now() < until) WaitUntil(until, false);
}

// Keys typed meanwhile go into the keyboard buffer, in order.
void WebConsole::Sleep(double seconds) { PauseUntil(Now() + seconds); }

void WebConsole::QueueTone(double frequency, double ticks) {
  PauseUntil(schedule_.RoomAt());
  const ToneSchedule::Placed placed = schedule_.Add(ticks / ticks::PerSecond);
  if (!options_.silent) knoopspel_tone(frequency, placed.start * 1000.0, placed.end * 1000.0, placed.follows ? 1 : 0);
}

void WebConsole::WaitForTones() { PauseUntil(schedule_.EndsAt()); }

double WebConsole::TimeOfDay() { return knoopspel_clock(); }

void WebConsole::AwaitRestart() {
  ended_ = true;
  knoopspel_await_restart();
  ended_ = false;
}

}  // namespace knoopspel

// The page's pressKey: a key as the browser names it, with Shift, Ctrl and
// Alt held or not. Returns the key's signed number (Key::Number), 0 for a
// key the game has no use for.
extern "C" EMSCRIPTEN_KEEPALIVE int knoopspel_press_key(const char* name, int shift, int ctrl, int alt) {
  using namespace knoopspel;
  const Key key = KeyFromBrowser(name, KeyModifiers{shift != 0, ctrl != 0, alt != 0});
  if (!key.IsNone() && PageConsole != nullptr) PageConsole->Press(key);
  return key.Number();
}

// The page's blink timer, while the program waits: redraws what turned and
// returns the milliseconds until the next turn, -1 when nothing blinks.
extern "C" EMSCRIPTEN_KEEPALIVE double knoopspel_blink() {
  return knoopspel::PageConsole != nullptr ? knoopspel::PageConsole->BlinkTurned() : -1;
}

// The presented screen as text for the page's screen reader; rows 1-25.
extern "C" EMSCRIPTEN_KEEPALIVE const char* knoopspel_row_text(int row) {
  if (knoopspel::PageConsole == nullptr || row < 1 || row > knoopspel::CellScreen::Rows) return "";
  return knoopspel::PageConsole->RowText(row);
}

extern "C" EMSCRIPTEN_KEEPALIVE int knoopspel_cursor() {
  return knoopspel::PageConsole != nullptr ? knoopspel::PageConsole->CursorPlace() : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int knoopspel_row_blinks(int row) {
  if (knoopspel::PageConsole == nullptr || row < 1 || row > knoopspel::CellScreen::Rows) return 0;
  return knoopspel::PageConsole->RowBlinks(row) ? 1 : 0;
}
