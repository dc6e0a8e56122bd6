// The painter's bytes played on a terminal emulator (libvterm) through
// random edits of the screen: after every frame the terminal's cells look
// as the screen's do. A terminal without deferred wrap (no xenl) moves on to
// the next line as soon as the last column is written, and scrolls at the
// bottom right; the emulator is made to do that by a line feed after every
// character it takes in its last column.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "console/cp437.h"
#include "render/text_mode_image.h"
#include "support/random_edits.h"
#include "terminal/screen_painter.h"
#include "terminal/xterm_capabilities.h"

namespace knoopspel {
namespace {

struct SeenCell {
  std::string text;
  int foreground = -1, background = -1;  // the palette's entry, or -1 for the terminal's own colour
  bool bold = false, blink = false, reverse = false;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns, bool utf8, bool deferredWrap)
      : vterm_(vterm_new(rows, columns), &vterm_free), columns_(columns), deferredWrap_(deferredWrap) {
    vterm_set_utf8(vterm_.get(), utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vterm_.get());
    static const VTermScreenCallbacks callbacks = {.damage = nullptr,
                                                   .moverect = nullptr,
                                                   .movecursor = nullptr,
                                                   .settermprop = &TermProp,
                                                   .bell = nullptr,
                                                   .resize = nullptr,
                                                   .sb_pushline = nullptr,
                                                   .sb_popline = nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }

  // Feeds the bytes an escape sequence or a character at a time.
  void Feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = PieceLength(bytes, at);
      const bool character = bytes[at] != '\x1b';
      const bool inLastColumn = Cursor().col == columns_ - 1;
      Write(bytes.substr(at, length));
      if (character && inLastColumn && !deferredWrap_) Write("\r\n");
      at += length;
    }
  }

  SeenCell At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    SeenCell seen;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) seen.text += cp437::Utf8(cell.chars[i]);
    if (seen.text.empty()) seen.text = " ";
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) seen.foreground = cell.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) seen.background = cell.bg.indexed.idx;
    seen.bold = cell.attrs.bold;
    seen.blink = cell.attrs.blink;
    seen.reverse = cell.attrs.reverse;
    return seen;
  }

  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &position);
    return position;
  }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<EmulatedTerminal*>(user)->cursorVisible_ = value->boolean != 0;
    return 1;
  }

  // An escape sequence (CSI ... final, or ESC and one or two bytes) or one
  // UTF-8 character.
  static std::size_t PieceLength(const std::string& bytes, std::size_t at) {
    if (bytes[at] == '\x1b') {
      if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        return end + 1 - at;
      }
      return at + 1 < bytes.size() && bytes[at + 1] == '(' ? 3 : 2;
    }
    const auto lead = static_cast<unsigned char>(bytes[at]);
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }

  void Write(const std::string& piece) { vterm_input_write(vterm_.get(), piece.data(), piece.size()); }

  std::unique_ptr<VTerm, decltype(&vterm_free)> vterm_;
  VTermScreen* screen_ = nullptr;
  int columns_;
  bool deferredWrap_;
  bool cursorVisible_ = true;
};

bool Blank(const std::string& text) { return text == " " || text == "\u00A0"; }

// What differs between a cell of the screen and the terminal's, or "".
std::string Difference(const Cell& cell, const SeenCell& seen, ColourSupport support, bool utf8) {
  const TerminalStyle style = MapColour(cell.foreground, cell.background, support);
  std::string difference;
  auto expect = [&](bool same, const char* what) {
    if (!same) difference += std::string(what) + " ";
  };
  expect(seen.background == style.background, "background");
  expect(seen.reverse == style.reverse, "reverse");
  if (style.invisible || GlyphDrawsNothing(cell.glyph)) {
    // A blank shows its background only, whatever its foreground.
    expect(Blank(seen.text), "blank");
    return difference;
  }
  const std::string glyph =
      utf8 ? cp437::Utf8(cp437::ToUnicode(cell.glyph)) : std::string(1, cp437::ToAscii(cell.glyph));
  expect(seen.text == glyph, "glyph");
  expect(seen.foreground == style.foreground, "foreground");
  expect(seen.bold == style.bold, "bold");
  expect(seen.blink == style.blink, "blink");
  return difference;
}

struct Case {
  const char* what;
  ColourSupport support;
  bool utf8;
  bool deferredWrap;
  int rows, columns;  // the terminal's size; the screen is centred on it
  bool eraseUsesBackground = true;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class PainterRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(PainterRoundTrip, TheTerminalShowsTheScreenAfterEveryFrame) {
  const Case& c = GetParam();
  TerminalCapabilities caps = testing::Xterm();
  caps.lastColumnWraps = !c.deferredWrap;
  caps.eraseUsesBackground = c.eraseUsesBackground;
  if (c.support == ColourSupport::Monochrome) caps.foreground = {}, caps.background = {};
  ScreenPainter painter(caps, c.support, c.utf8);
  EmulatedTerminal terminal(c.rows, c.columns, c.utf8, c.deferredWrap);
  const int top = (c.rows - CellScreen::Rows) / 2, left = (c.columns - CellScreen::Columns) / 2;
  testing::RandomEdits edits(11);
  CellScreen screen;
  for (int frame = 0; frame < 250; ++frame) {
    for (int edit = 1 + frame % 3; edit > 0; --edit) testing::Apply(edits.Next(screen), screen);
    terminal.Feed(painter.Paint(screen, top, left, c.rows, c.columns));
    for (int row = 1; row <= CellScreen::Rows; ++row)
      for (int column = 1; column <= CellScreen::Columns; ++column) {
        const int terminalRow = top + row - 1, terminalColumn = left + column - 1;
        // A terminal that wraps at once cannot be written in its last cell.
        if (!c.deferredWrap && terminalRow == c.rows - 1 && terminalColumn == c.columns - 1) continue;
        const std::string difference =
            Difference(screen.At(row, column), terminal.At(terminalRow, terminalColumn), c.support, c.utf8);
        ASSERT_EQ(difference, "") << "frame " << frame << ", cell " << row << "," << column;
      }
    ASSERT_EQ(terminal.CursorVisible(), screen.CursorVisible()) << "frame " << frame;
    if (screen.CursorVisible()) {
      const VTermPos cursor = terminal.Cursor();
      ASSERT_EQ(cursor.row, top + screen.CursorRow() - 1) << "frame " << frame;
      ASSERT_EQ(cursor.col, left + std::min(screen.CursorColumn(), CellScreen::Columns) - 1) << "frame " << frame;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PainterRoundTrip,
    ::testing::Values(Case{"SixteenColoursDeferredWrap", ColourSupport::Sixteen, true, true, 25, 80},
                      Case{"SixteenColoursImmediateWrap", ColourSupport::Sixteen, true, false, 25, 80},
                      Case{"EightColoursDeferredWrap", ColourSupport::Eight, true, true, 25, 80},
                      Case{"EightColoursImmediateWrap", ColourSupport::Eight, true, false, 25, 80},
                      Case{"MonochromeDeferredWrap", ColourSupport::Monochrome, true, true, 25, 80},
                      Case{"MonochromeImmediateWrap", ColourSupport::Monochrome, true, false, 25, 80},
                      Case{"AsciiImmediateWrap", ColourSupport::Eight, false, false, 25, 80},
                      Case{"ClearInItsOwnColoursImmediateWrap", ColourSupport::Sixteen, true, false, 25, 80, false},
                      Case{"LargerTerminalImmediateWrap", ColourSupport::Sixteen, true, false, 30, 91}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace knoopspel
