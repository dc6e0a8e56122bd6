#include "web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/browser_keys.h"
#include "console/colours.h"
#include "console/cp437.h"

// The page's side, in web_library.js.
extern "C" {
void knoopspel_show(const std::uint8_t* rgba, const int* rectangles, int count);
void knoopspel_publish(const char* text, const std::uint8_t* attributes, int cursorRow, int cursorColumn,
                       int cursorVisible);
void knoopspel_wait(double ms, int wakeOnKey);
double knoopspel_clock();
void knoopspel_tone(double frequency, double startMs, double endMs, int continues);
void knoopspel_await_restart();
void knoopspel_rows_presented(std::uint32_t rowMask);
}

namespace knoopspel {

namespace {

WebConsole* PageConsole = nullptr;

// Bit row - 1 set for each row with a cell that differs.
std::uint32_t ChangedRows(const CellScreen& before, const CellScreen& after) {
  std::uint32_t mask = 0;
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      if (before.At(row, column) != after.At(row, column)) {
        mask |= std::uint32_t{1} << (row - 1);
        break;
      }
    }
  }
  return mask;
}

}  // namespace

WebConsole::WebConsole(const WebOptions& options) : options_(options), pixels_(ImagePixels), rgba_(ImagePixels * 4) {
  PageConsole = this;
}

double WebConsole::Now() { return emscripten_get_now() / 1000.0; }

void WebConsole::Present() {
  if (drawnOnce_ && presentedVersion_ == screen_.Version()) {
    RedrawIfBlinked();
    return;
  }
  const std::uint32_t changedRows = ChangedRows(presented_, screen_);
  presented_ = screen_;
  presentedVersion_ = screen_.Version();
  blinks_ = ScreenBlinks(presented_);
  cursorBlinks_ = presented_.CursorVisible();
  Draw(BlinkPhaseAt(Now()));
  Publish();
  if (changedRows != 0) knoopspel_rows_presented(changedRows);
}

void WebConsole::RedrawIfBlinked() {
  if (!blinks_) return;
  const BlinkPhase phase = BlinkPhaseAt(Now());
  if (phase != drawnPhase_) Draw(phase);
}

// A run of rows with a changed cell becomes one rectangle, as wide as the
// changes in those rows reach; a blink flip or a typed letter touches a few
// cells, and only their pixels are drawn, converted and put.
void WebConsole::Draw(BlinkPhase phase) {
  dirty_.clear();
  int firstRow = 0, firstColumn = 0, lastColumn = 0;  // the rectangle being gathered, in cells
  auto closeRectangle = [&](int endRow) {
    if (firstRow == 0) return;
    const int x = (firstColumn - 1) * CellWidth, width = (lastColumn - firstColumn + 1) * CellWidth;
    const int y = (firstRow - 1) * CellHeight, height = (endRow - firstRow) * CellHeight;
    for (int line = y; line < y + height; ++line) {
      const std::size_t at = static_cast<std::size_t>(line) * ImageWidth + static_cast<std::size_t>(x);
      ToRgbaBytes(pixels_.data() + at, static_cast<std::size_t>(width), rgba_.data() + at * 4);
    }
    dirty_.insert(dirty_.end(), {x, y, width, height});
    firstRow = 0;
  };
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    int first = 0, last = 0;
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      if (drawnOnce_ && CellDrawnAlike(presented_, phase, drawn_, drawnPhase_, row, column)) continue;
      RenderCell(presented_, row, column, options_.monochrome, phase, pixels_.data());
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) {
      closeRectangle(row);
    } else if (firstRow == 0) {
      firstRow = row;
      firstColumn = first;
      lastColumn = last;
    } else {
      firstColumn = std::min(firstColumn, first);
      lastColumn = std::max(lastColumn, last);
    }
  }
  closeRectangle(CellScreen::Rows + 1);
  drawn_ = presented_;
  drawnPhase_ = phase;
  drawnOnce_ = true;
  if (!dirty_.empty()) knoopspel_show(rgba_.data(), dirty_.data(), static_cast<int>(dirty_.size() / 4));
}

const std::uint8_t* WebConsole::WholeImageForTests() {
  std::vector<std::uint32_t> pixels(ImagePixels);
  RenderScreen(drawn_, options_.monochrome, drawnPhase_, pixels.data());
  wholeForTests_.resize(ImagePixels * 4);
  ToRgbaBytes(pixels.data(), pixels.size(), wholeForTests_.data());
  return wholeForTests_.data();
}

// The cells as the tests read them: the rows as UTF-8 text, one line each,
// and each cell's foreground and background.
void WebConsole::Publish() {
  std::string text;
  std::vector<std::uint8_t> attributes;
  attributes.reserve(CellScreen::Rows * CellScreen::Columns * 2);
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    if (row > 1) text += '\n';
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      const Cell& cell = presented_.At(row, column);
      text += cp437::Utf8(cp437::ToUnicode(cell.glyph));
      attributes.push_back(cell.foreground);
      attributes.push_back(cell.background);
    }
  }
  knoopspel_publish(text.c_str(), attributes.data(), presented_.CursorRow(), presented_.CursorColumn(),
                    presented_.CursorVisible() ? 1 : 0);
}

const char* WebConsole::RowText(int row) {
  rowText_.clear();
  for (int column = 1; column <= CellScreen::Columns; ++column)
    rowText_ += cp437::Utf8(cp437::ToUnicode(presented_.At(row, column).glyph));
  return rowText_.c_str();
}

int WebConsole::CursorPlace() const {
  return presented_.CursorVisible() ? presented_.CursorRow() * 256 + presented_.CursorColumn() : 0;
}

bool WebConsole::RowBlinks(int row) const {
  for (int column = 1; column <= CellScreen::Columns; ++column)
    if (presented_.At(row, column).foreground >= colour::Blink) return true;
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

void WebConsole::WaitUntil(double until, bool wakeOnKey) {
  const double now = Now();
  if (blinks_) until = std::min(until, cursorBlinks_ ? NextBlinkChange(now) : NextTextBlinkChange(now));
  // Whole milliseconds, rounded up: a timer the browser cuts short to the
  // millisecond would wake just before the moment waited for.
  knoopspel_wait(until == UntilKey ? -1 : std::ceil(std::max(0.0, until - now) * 1000), wakeOnKey ? 1 : 0);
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

// The page's tests compare the canvas with this (null before the console exists).
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* knoopspel_whole_image() {
  return knoopspel::PageConsole != nullptr ? knoopspel::PageConsole->WholeImageForTests() : nullptr;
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
