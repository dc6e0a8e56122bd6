/*
 * Compares the text-mode renderer with a second rendering that ExpectedCell works out from the
 * installed font file and a palette written out here, so the two share no glyph or colour data.
 * The screens come from scripted runs of the program on a virtual console, made once and shared by
 * the tests, and from small screens written by hand. Further tests check the timing of the
 * blinking, the comparison that tells which cells draw alike, and the byte order of the pixels.
 * Rows and columns of a screen count from 1, pixels and scan lines from 0.
 */
#include "render/text_mode_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "game/game_player.h"
#include "render/console_font.h"
#include "shell/main_flow.h"
#include "virtual/virtual_console.h"

namespace knoopspel {
namespace {

using testing::EscKey;
using testing::GamePlayer;
using testing::GameView;

// The font file as the package installs it, unpacked here, not by the build.
struct FontFile {
  // The unpacked file: a header of 4 bytes, 256 glyphs of 16 bytes each, then the Unicode table.
  // It stays empty when the pipe cannot be opened.
  std::vector<std::uint8_t> bytes;

  static const FontFile& Installed() {
    // Unpacked on the first call and kept, since ExpectedCell asks for a font line at each pixel.
    static const FontFile font = [] {
      FontFile file;
      const std::string command = std::string("gzip -dc '") + KNOOPSPEL_CONSOLE_FONT + "'";
      FILE* pipe = popen(command.c_str(), "r");
      if (pipe == nullptr) return file;
      for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) file.bytes.push_back(static_cast<std::uint8_t>(c));
      pclose(pipe);
      return file;
    }();
    return font;
  }

  // The size is tested first, so the header bytes are read only when they exist. A failed
  // unpacking leaves too few bytes and ends up here as not valid. Byte 3 is the glyph height in a
  // PSF1 header.
  bool Valid() const { return bytes.size() >= 4 + 256 * 16 && bytes[0] == 0x36 && bytes[1] == 0x04 && bytes[3] == 16; }
  std::uint8_t Line(std::uint8_t code, int line) const { return bytes[4 + code * 16 + line]; }

  // The Unicode characters the font's table gives each glyph (PSF1 with a
  // table: 16-bit values, 0xFFFF ends a glyph's list).
  std::vector<std::set<char32_t>> UnicodeTable() const {
    // There is one open list from the start, and each 0xFFFF closes it by opening the next. After
    // 256 glyphs the table has 257 lists, which ends the loop.
    std::vector<std::set<char32_t>> table(1);
    for (std::size_t i = 4 + 256 * 16; i + 1 < bytes.size() && table.size() <= 256; i += 2) {
      // The low byte comes first.
      const unsigned value = bytes[i] | (bytes[i + 1] << 8);
      if (value == 0xFFFF)
        table.emplace_back();
      else
        table.back().insert(value);
    }
    // Drops the open list after the last glyph, and fills up a table that ended early with empty
    // lists, so a caller can index any code.
    table.resize(256);
    return table;
  }
};

// The text-mode colours, written out as the hardware documents them.
std::uint32_t PaletteColour(int colour) {
  static const std::vector<std::uint32_t> palette = [] {
    std::istringstream in(
        "000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA "
        "555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF");
    std::vector<std::uint32_t> colours;
    // Adds full opacity to the six digits: "AA5500" becomes 0xFFAA5500.
    for (std::string word; in >> word;) colours.push_back(0xFF000000u | std::stoul(word, nullptr, 16));
    return colours;
  }();
  // Only 0 to 15 exist, and at() throws for anything else, so callers take the blink bit off a
  // foreground first.
  return palette.at(colour);
}

// What cell (row, column) must look like, built from the font file and the
// palette alone.
std::vector<std::uint32_t> ExpectedCell(const CellScreen& screen, int row, int column, BlinkPhase phase) {
  const Cell& cell = screen.At(row, column);
  // A foreground of 16 or more blinks, and its colour is the remainder by 16: 31 is blinking
  // white, 15.
  const bool blinking = cell.foreground >= 16;
  // After a write into column 80 the cursor stands at column 81, and it is then drawn on the row's
  // last cell.
  const int cursorColumn = screen.CursorColumn() > 80 ? 80 : screen.CursorColumn();
  const bool cursor =
      screen.CursorVisible() && phase.cursorShown && screen.CursorRow() == row && cursorColumn == column;
  std::vector<std::uint32_t> pixels;
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit is the leftmost pixel.
      bool lit = (FontFile::Installed().Line(cell.glyph, line) >> (7 - x)) & 1;
      if (blinking && !phase.textShown) lit = false;
      // Comes after the blink test, so the cursor's two lines stay lit on a cell whose blinking
      // text is hidden.
      if (cursor && (line == 13 || line == 14)) lit = true;
      pixels.push_back(PaletteColour(lit ? cell.foreground % 16 : cell.background));
    }
  }
  return pixels;
}

std::vector<std::uint32_t> RenderedCell(const std::vector<std::uint32_t>& image, int row, int column) {
  std::vector<std::uint32_t> pixels;
  // Cuts the cell's 128 pixels out of the 640 wide image in the order ExpectedCell builds them, so
  // the two compare directly. Row 3, column 80 starts at pixel 32 * 640 + 79 * 8 = 21112.
  for (int line = 0; line < 16; ++line)
    for (int x = 0; x < 8; ++x) pixels.push_back(image[((row - 1) * 16 + line) * 640 + (column - 1) * 8 + x]);
  return pixels;
}

std::vector<std::uint32_t> Render(const CellScreen& screen, BlinkPhase phase, bool monochrome = false) {
  // The filling is no palette colour, so a pixel that RenderScreen leaves unwritten fails the
  // comparison with the expected cell.
  std::vector<std::uint32_t> image(ImagePixels, 0x12345678);
  RenderScreen(screen, monochrome, phase, image.data());
  return image;
}

// The first cell that shows `glyph` (and, when given, blinks), or nothing.
std::optional<std::pair<int, int>> FindCell(const CellScreen& screen, char glyph, bool blinking = false) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.At(row, column);
      // The cast matters for codes from 0x80 up, which are negative where char is signed and would
      // then never equal the glyph's byte.
      if (cell.glyph == static_cast<std::uint8_t>(glyph) && (!blinking || cell.foreground >= 16))
        return std::pair{row, column};
    }
  return std::nullopt;
}

// The screens the golden checks look at, from the virtual console.
struct Screens {
  CellScreen title;
  CellScreen answerField;  // the first pair, waiting for the answer, cursor shown
  CellScreen endPrompt;    // after the tenth pair, "Druk op ESCAPE" blinking
};

const Screens& ProgramScreens() {
  // Both runs happen once, at the first use, and the screens are copied out because the consoles
  // go away at the end of this function.
  static const Screens screens = [] {
    Screens result;
    VirtualConsole console;
    // Keys are queued before RunProgram, which takes the whole run in one call.
    console.PressKey('t', 1.0);
    console.PressKey('9', 2.0);
    bool titleSeen = false;
    console.onPresent = [&](const CellScreen& screen) {
      // Only the first screen with a 'K' counts as the title. Without titleSeen, a later screen
      // that holds the letter would replace it.
      if (!titleSeen && FindCell(screen, 'K')) {
        result.title = screen;
        titleSeen = true;
      }
    };
    RunProgram(console);

    GamePlayer player;
    // Answers each pair rightly until the end prompt appears, then leaves with Escape. The first
    // view is the one still waiting for its answer, so it is copied before AnswerRight types into
    // the console.
    player.Play([&](GamePlayer& p, const GameView& view) {
      if (view.endPrompt) {
        result.endPrompt = p.console.Screen();
        p.Press({EscKey}, 0.5);
        return;
      }
      if (p.views.size() == 1) result.answerField = p.console.Screen();
      p.AnswerRight(view);
    });
    return result;
  }();
  return screens;
}

// The first value is the text's phase, the second the cursor's, as in all the braces below.
constexpr BlinkPhase BothShown{true, true};
constexpr BlinkPhase BothHidden{false, false};

TEST(ConsoleFontFile, IsAnEightBySixteenFontWhoseGlyphsAreInCodePage437Order) {
  const FontFile& font = FontFile::Installed();
  ASSERT_TRUE(font.Valid()) << "cannot read " << KNOOPSPEL_CONSOLE_FONT << " (package console-data)";
  const auto table = font.UnicodeTable();
  // The font may list several characters for one glyph, so it is enough that the code page's
  // character is among them. Glyph 0 is not compared.
  for (int code = 1; code < 256; ++code)
    EXPECT_TRUE(table[code].count(cp437::ToUnicode(static_cast<std::uint8_t>(code))))
        << "glyph " << code << " is not U+" << std::hex << static_cast<unsigned>(cp437::ToUnicode(code));
}

// Links the table built into the program to the installed file, byte by byte. The rendering tests
// take their expected pixels from the file, so a difference here would also show there, but less
// clearly.
TEST(ConsoleFont, HoldsTheFontFilesGlyphs) {
  const FontFile& font = FontFile::Installed();
  ASSERT_TRUE(font.Valid());
  for (int code = 0; code < 256; ++code)
    for (int line = 0; line < 16; ++line)
      ASSERT_EQ(ConsoleFont[code][line], font.Line(static_cast<std::uint8_t>(code), line))
          << "glyph " << code << " line " << line;
}

TEST(ConsoleFont, EveryGlyphTheProgramWritesIsPresentAndNotEmpty) {
  std::set<std::uint8_t> written;
  // Starts at the highest value, so the first screen is not taken for one already seen. After
  // that, a screen presented again without a change is skipped.
  std::uint64_t seenVersion = ~std::uint64_t{0};
  auto collect = [&](const CellScreen& screen) {
    if (screen.Version() == seenVersion) return;
    seenVersion = screen.Version();
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) written.insert(screen.At(row, column).glyph);
  };
  // Title, menu with a wrong key, instructions, an abandoned game, the end.
  VirtualConsole console;
  console.onPresent = collect;
  console.PressKey('t', 1.0);
  console.PressKey('x', 2.0);
  console.PressKey('2', 3.0);
  console.PressKey(EscKey, 4.0);
  console.PressKey('1', 5.0);
  console.PressKey(EscKey, 8.0);
  console.PressKey('9', 9.0);
  RunProgram(console);
  // A whole game with a wrong answer, a revealed word, right answers, the end prompt.
  GamePlayer player;
  player.console.onPresent = collect;
  // The first view gets a wrong answer and the second F1, so that the screens after them are
  // collected as well. The views that follow are answered rightly up to the end prompt.
  player.Play([&](GamePlayer& p, const GameView& view) {
    if (view.endPrompt) return p.Press({EscKey}, 0.5);
    if (p.views.size() == 1) return p.Press({testing::CharKey('q'), testing::EnterKey});
    if (p.views.size() == 2) return p.Press({keys::F1});
    p.AnswerRight(view);
  });
  // Every word any game can show.
  for (int row = 1; row <= player.words.ComboCount; ++row)
    for (const std::string& word : player.words.cells[row])
      for (char c : word) written.insert(static_cast<std::uint8_t>(c));

  // Shows that the runs above did collect screens and words. With an almost empty set the loop
  // below would pass without checking much.
  ASSERT_GT(written.size(), 40u);
  for (std::uint8_t code : written) {
    if (code == ' ') continue;
    // The sixteen lines put together: any lit pixel leaves a bit set.
    unsigned bits = 0;
    for (int line = 0; line < 16; ++line) bits |= ConsoleFont[code][line];
    EXPECT_NE(bits, 0u) << "glyph " << int{code} << " is empty";
  }
}

TEST(RenderScreen, TitleScreenMatchesTheFontAndPaletteInEveryCell) {
  const CellScreen& title = ProgramScreens().title;
  // If no title was seen, the screen would still be a fresh one, and comparing it cell by cell
  // would prove nothing about the title.
  ASSERT_TRUE(FindCell(title, 'K'));
  for (BlinkPhase phase : {BothShown, BothHidden}) {
    const auto image = Render(title, phase);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(RenderedCell(image, row, column), ExpectedCell(title, row, column, phase))
            << "row " << row << " column " << column;
  }
}

// The named glyphs, pixel by pixel, where the screens show them.
TEST(RenderScreen, LettersShadesAndBoxLinesPixelByPixel) {
  struct Case {
    const char* what;
    const CellScreen* screen;
    char glyph;
  };
  const Screens& screens = ProgramScreens();
  const Case cases[] = {
      {"K of the title", &screens.title, 'K'},
      {"dark shade", &screens.title, cp437::DarkShade},
      {"double line", &screens.title, cp437::DoubleHorizontal},
      {"medium shade", &screens.answerField, cp437::MediumShade},
      {"double line in the game", &screens.answerField, cp437::DoubleHorizontal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto place = FindCell(*c.screen, c.glyph);
    ASSERT_TRUE(place);
    const auto [row, column] = *place;
    const auto rendered = RenderedCell(Render(*c.screen, BothShown), row, column);
    EXPECT_EQ(rendered, ExpectedCell(*c.screen, row, column, BothShown));
    // A blank cell would also match if the expected one were blank too, so this asks that at least
    // one pixel differs from the background. 128 is 8 by 16 pixels.
    EXPECT_NE(rendered, std::vector<std::uint32_t>(128, PaletteColour(c.screen->At(row, column).background)))
        << "the glyph shows";
  }
}

TEST(RenderScreen, BlinkingTextShowsInOnePhaseOnly) {
  const CellScreen& prompt = ProgramScreens().endPrompt;
  // Asks for a blinking 'D', as a steady one elsewhere on the screen would not change with the
  // phase.
  const auto place = FindCell(prompt, 'D', true);
  ASSERT_TRUE(place) << "the end prompt blinks";
  const auto [row, column] = *place;
  const auto shown = RenderedCell(Render(prompt, {true, false}), row, column);
  const auto hidden = RenderedCell(Render(prompt, {false, true}), row, column);
  EXPECT_EQ(shown, ExpectedCell(prompt, row, column, {true, false}));
  // Compared with plain background and not with ExpectedCell, so the hidden half is checked
  // without its help.
  EXPECT_EQ(hidden, std::vector<std::uint32_t>(128, PaletteColour(prompt.At(row, column).background)));
  EXPECT_NE(shown, hidden);
  // Everything that does not blink is the same in both phases.
  for (BlinkPhase phase : {BlinkPhase{true, false}, BlinkPhase{false, true}}) {
    const auto image = Render(prompt, phase);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(RenderedCell(image, r, c), ExpectedCell(prompt, r, c, phase)) << r << "," << c;
  }
}

TEST(RenderScreen, CursorIsAnUnderlineOnScanLines13And14ThatBlinks) {
  const CellScreen& field = ProgramScreens().answerField;
  ASSERT_TRUE(field.CursorVisible());
  const int row = field.CursorRow(), column = field.CursorColumn();
  const Cell& cell = field.At(row, column);
  const auto on = RenderedCell(Render(field, {true, true}), row, column);
  const auto off = RenderedCell(Render(field, {true, false}), row, column);
  EXPECT_EQ(on, ExpectedCell(field, row, column, {true, true}));
  EXPECT_EQ(off, ExpectedCell(field, row, column, {true, false}));
  // Outside the two cursor lines the cell must be equal to the one without the cursor, so the
  // underline covers no other part of the glyph.
  for (int line = 0; line < 16; ++line)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t pixel = on[line * 8 + x];
      if (line == 13 || line == 14)
        EXPECT_EQ(pixel, PaletteColour(cell.foreground % 16)) << "line " << line;
      else
        EXPECT_EQ(pixel, off[line * 8 + x]) << "line " << line;
    }
  EXPECT_NE(on, off);
  // Nowhere else does the cursor's phase change a pixel.
  const auto imageOn = Render(field, {true, true});
  const auto imageOff = Render(field, {true, false});
  int differing = 0;
  for (std::size_t i = 0; i < ImagePixels; ++i) differing += imageOn[i] != imageOff[i];
  // Two lines of eight pixels. The count also needs those pixels to be unlit while the cursor is
  // off.
  EXPECT_EQ(differing, 16);
}

TEST(RenderScreen, CursorPastTheRowsEndShowsOnItsLastCell) {
  CellScreen screen;
  // Six letters from column 75 fill the row up to column 80 and leave the cursor one past it.
  screen.PositionCursor(3, 75, true);
  screen.Write("ABCDEF");
  ASSERT_EQ(screen.CursorColumn(), 81);
  const auto image = Render(screen, BothShown);
  EXPECT_EQ(RenderedCell(image, 3, 80), ExpectedCell(screen, 3, 80, BothShown));
  EXPECT_EQ(image[((3 - 1) * 16 + 14) * 640 + 79 * 8], PaletteColour(7));
}

TEST(RenderScreen, MonochromeUsesThreePhosphorShadesAndReversesTheLightGreyBackground) {
  CellScreen screen;
  screen.SetColour(colour::LightGrey, colour::Black);
  screen.PositionCursor(1, 1, false);
  screen.Write("\xDB");  // full block, normal
  screen.SetColour(colour::White, colour::Black);
  screen.Write("\xDB");  // bright
  screen.SetColour(colour::Black, colour::LightGrey);
  screen.Write(" \xDB");  // reverse: lit background, dark glyph
  screen.SetColour(colour::Yellow, colour::Red);
  screen.Write("\xDB");  // colours on a colour background: a bright glyph on black
  // Leaves column 6 unwritten, so that an untouched blank is sampled too.
  screen.PositionCursor(1, 7, false);
  screen.SetColour(colour::LightGrey, colour::LightGrey);
  screen.Write("\xDB");  // light grey on light grey: all lit, as a reverse blank
  const auto image = Render(screen, BothShown, true);
  auto at = [&](int column) { return image[5 * 640 + (column - 1) * 8 + 3]; };
  EXPECT_EQ(at(1), PhosphorNormal);
  EXPECT_EQ(at(2), PhosphorBright);
  EXPECT_EQ(at(3), PhosphorNormal);
  EXPECT_EQ(at(4), PhosphorOff);
  EXPECT_EQ(at(5), PhosphorBright);
  EXPECT_EQ(at(6), PhosphorOff) << "a blank on black";
  // The glyph and its background have the same colour here, so the cell is lit whatever it shows.
  EXPECT_EQ(at(7), PhosphorNormal);
  for (std::uint32_t pixel : image)
    ASSERT_TRUE(pixel == PhosphorOff || pixel == PhosphorNormal || pixel == PhosphorBright);
  // Were the two shades equal, the checks above could not tell normal from bright.
  EXPECT_NE(PhosphorNormal, PhosphorBright);
}

TEST(BlinkPhase, FollowsTheSeventyHertzRhythm) {
  struct Case {
    double frame;
    BlinkPhase phase;
  };
  // The cursor turns each 8 frames and the text each 16, so the pattern repeats after 32. The last
  // case lies 140 rounds on at frame 16.5 of the round: text hidden, cursor shown.
  const Case cases[] = {
      {0, {true, true}},      {7.9, {true, true}}, {8, {true, false}},
      {15.9, {true, false}},  {16, {false, true}}, {24, {false, false}},
      {31.9, {false, false}}, {32, {true, true}},  {32 * 140 + 16.5, {false, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(BlinkPhaseAt(c.frame / 70), c.phase) << "frame " << c.frame;
  EXPECT_NEAR(16 / 70.0, 0.229, 0.001);
  EXPECT_NEAR(NextBlinkChange(0), 8 / 70.0, 1e-9);
  // Just after a turn, the next one is a full 8 frames from it and not the turn just passed.
  EXPECT_NEAR(NextBlinkChange(8 / 70.0 + 1e-6), 16 / 70.0, 1e-9);
  // The step is a little shorter than a frame of 1/70 s, so times at many places within the frames
  // are tried.
  for (double t = 0; t < 2; t += 0.013) {
    const double next = NextBlinkChange(t);
    EXPECT_GT(next, t);
    EXPECT_EQ(BlinkPhaseAt(t), BlinkPhaseAt(next - 1e-6)) << "no change before " << next;
    // The text turns at multiples of 16 frames, which are multiples of 8 too, so the cursor's
    // phase changes at each turn, with or without the text's.
    EXPECT_NE(BlinkPhaseAt(t).cursorShown, BlinkPhaseAt(next + 1e-6).cursorShown);
    const double textNext = NextTextBlinkChange(t);
    EXPECT_EQ(BlinkPhaseAt(t).textShown, BlinkPhaseAt(textNext - 1e-6).textShown) << "no change before " << textNext;
    EXPECT_NE(BlinkPhaseAt(t).textShown, BlinkPhaseAt(textNext + 1e-6).textShown);
  }
}

TEST(BlinkingOf, FindsTheBlinkingTextAndTheVisibleCursorApart) {
  EXPECT_EQ(BlinkingOf(ProgramScreens().title), (ScreenBlinking{false, false}));
  EXPECT_EQ(BlinkingOf(ProgramScreens().answerField), (ScreenBlinking{false, true}));
  // Only the text is checked here; whether the cursor is visible at the end prompt is left open.
  EXPECT_EQ(BlinkingOf(ProgramScreens().endPrompt).text, true);
  CellScreen screen;
  EXPECT_FALSE(BlinkingOf(screen).Any());
  screen.SetColour(colour::Red + colour::Blink, colour::Black);
  // The last cell of the last row, so a search that stops early does not find it. The cursor is
  // switched off to leave the text alone.
  screen.PositionCursor(25, 80, false);
  screen.Write("x");
  EXPECT_EQ(BlinkingOf(screen), (ScreenBlinking{true, false}));
}

// A display wakes only for a turn it shows: the cursor alone turns only the
// cursor's phase, blinking text alone only the text's, at their own rhythm.
TEST(VisiblePhase, TurnsOnlyWhatBlinksAndNextVisibleChangeFindsEachTurn) {
  const ScreenBlinking kinds[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const ScreenBlinking blinking : kinds) {
    SCOPED_TRACE(::testing::Message() << "text " << blinking.text << ", cursor " << blinking.cursor);
    int turns = 0;
    // Starts half a millisecond in, so that the samples do not fall on the turns themselves, such
    // as 8 / 70 s, where rounding would decide the phase.
    for (double t = 0.0005; t < 2; t += 0.001) {
      const BlinkPhase phase = VisiblePhase(blinking, t), later = VisiblePhase(blinking, t + 0.001);
      // What does not blink counts as shown at any time, so its phase can never cause a turn.
      EXPECT_TRUE(phase.textShown || blinking.text);
      EXPECT_TRUE(phase.cursorShown || blinking.cursor);
      if (phase == later) continue;
      ++turns;
      // The phase changed between t and t + 0.001, so the time announced must lie in that
      // millisecond. The 1e-9 allows for rounding.
      const double next = NextVisibleChange(blinking, t);
      EXPECT_GT(next, t);
      EXPECT_LE(next, t + 0.001 + 1e-9);
    }
    // 2 s hold 140 frames: a turn each 8 frames for the cursor, each 16 for text alone.
    EXPECT_EQ(turns, blinking.cursor ? 17 : blinking.text ? 8 : 0);
    if (!blinking.Any()) {
      EXPECT_EQ(NextVisibleChange(blinking, 1), std::numeric_limits<double>::infinity());
    }
  }
}

// The cells CellDrawnAlike calls different, for screens and phases that a
// front end goes through; every cell whose pixels differ must be among them.
TEST(CellDrawnAlike, IsFalseForEveryCellThatDrawsDifferentlyAndOnlyForTheCellsThatChanged) {
  const CellScreen& title = ProgramScreens().title;
  const CellScreen& field = ProgramScreens().answerField;
  const CellScreen& prompt = ProgramScreens().endPrompt;
  const int cursorRow = field.CursorRow(), cursorColumn = field.CursorColumn();
  // Two cells differ from the field: the one that now holds the letter, and the next one, which
  // has the cursor.
  CellScreen typed = field;  // a letter typed into the field: the cursor moves on
  typed.SetColour(colour::Black, colour::LightGrey);
  typed.PositionCursor(cursorRow, cursorColumn, true);
  typed.Write("Q");
  CellScreen hidden = field;
  hidden.PositionCursor(cursorRow, cursorColumn, false);
  CellScreen pastEnd;  // the cursor past the row's end shows on its last cell
  pastEnd.PositionCursor(3, 75, true);
  pastEnd.Write("ABCDEF");
  // Same cells as pastEnd with the cursor at column 80 and not 81, which must draw the same
  // picture.
  CellScreen lastCell = pastEnd;
  lastCell.PositionCursor(3, 80, true);
  // The blinking cells that show a glyph: a blinking blank looks the same
  // either way. Blanks in their place look like their hidden half.
  int blinking = 0;
  CellScreen withoutPrompt = prompt;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = prompt.At(row, column);
      if (cell.foreground < 16) continue;
      blinking += cell.glyph != ' ';
      // Overwrites each blinking cell with a steady blank on the same background, which is how it
      // looks while its text is hidden.
      withoutPrompt.SetColour(colour::LightGrey, cell.background);
      withoutPrompt.PositionCursor(row, column, false);
      withoutPrompt.Write(" ");
    }
  ASSERT_GT(blinking, 10);
  // Every blank in another foreground: it does not show.
  CellScreen recoloured = title;
  int blanks = 0;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = title.At(row, column);
      if (cell.glyph != ' ') continue;
      // Adding 5 always gives another colour and may also turn blinking on or off: 7 becomes 12,
      // and 15 becomes 20, a blinking 4. A blank shows none of this.
      recoloured.SetColour((cell.foreground + 5) % 32, cell.background);
      recoloured.PositionCursor(row, column, false);
      recoloured.Write(" ");
      ++blanks;
    }
  ASSERT_GT(blanks, 1000);
  // The cursor on a blank in another foreground: its underline shows the
  // foreground. Off, the blank looks the same.
  CellScreen blankField;
  blankField.SetColour(colour::White, colour::Blue);
  blankField.Clear();
  blankField.PositionCursor(17, 36, true);
  CellScreen recolouredField = blankField;
  recolouredField.SetColour(colour::Yellow, colour::Blue);
  recolouredField.Write(" ");
  // Writing the blank moved the cursor on, so it is put back on the cell where the other screen
  // has it.
  recolouredField.PositionCursor(17, 36, true);

  struct Case {
    const char* what;
    const CellScreen* screen;
    BlinkPhase phase;
    const CellScreen* other;
    BlinkPhase otherPhase;
    int unlike;  // cells called different; -1: not counted
  };
  // The counts follow from the cursor's place. A typed letter changes its own cell and the cell
  // the cursor moves to, so 2; with the cursor hidden afterwards the second cell looks as before,
  // so 1. The two last cases compare quite different screens, where only the pixels of the cells
  // called alike are checked.
  const Case cases[] = {
      {"the same", &field, BothShown, &field, BothShown, 0},
      {"a cursor flip", &field, {true, false}, &field, BothShown, 1},
      {"a text blink without a blinking cell", &field, {false, true}, &field, BothShown, 0},
      {"a text blink at the end prompt", &prompt, {false, true}, &prompt, BothShown, blinking},
      {"both turning at the end prompt", &prompt, BothHidden, &prompt, BothShown, blinking},
      {"a letter typed", &typed, BothShown, &field, BothShown, 2},
      {"a letter typed, the cursor hidden before", &typed, BothShown, &field, {true, false}, 2},
      {"a letter typed, the cursor hidden after", &typed, {true, false}, &field, BothShown, 1},
      {"the cursor switched off", &hidden, BothShown, &field, BothShown, 1},
      {"the cursor off in both ways", &hidden, BothShown, &field, {true, false}, 0},
      {"the cursor past the end and on the last cell", &pastEnd, BothShown, &lastCell, BothShown, 0},
      {"the blanks in another foreground", &recoloured, BothShown, &title, BothShown, 0},
      {"a blank under the cursor in another foreground", &recolouredField, BothShown, &blankField, BothShown, 1},
      {"a blank in another foreground, the cursor off", &recolouredField, {true, false}, &blankField, {true, false}, 0},
      {"the end prompt's hidden half on the screen without it", &prompt, BothHidden, &withoutPrompt, BothHidden, 0},
      {"the title after the answer field", &title, BothHidden, &field, BothShown, -1},
      {"the answer field after the end prompt", &field, BothShown, &prompt, BothHidden, -1},
  };
  for (const Case& c : cases) {
    // CellDrawnAlike is not told which display is used, so its one answer has to hold for both.
    for (bool monochrome : {false, true}) {
      const auto image = Render(*c.screen, c.phase, monochrome);
      const auto otherImage = Render(*c.other, c.otherPhase, monochrome);
      int unlike = 0;
      for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
          const bool alike = CellDrawnAlike(*c.screen, c.phase, *c.other, c.otherPhase, row, column);
          unlike += !alike;
          // A cell called alike would not be drawn again by a front end that relies on this, so
          // its pixels must be equal. The opposite, a cell called different that looks the same,
          // is caught by the count below.
          if (alike) {
            ASSERT_EQ(RenderedCell(image, row, column), RenderedCell(otherImage, row, column))
                << c.what << (monochrome ? " (monochrome)" : "") << ": cell " << row << "," << column;
          }
        }
      if (c.unlike >= 0) {
        EXPECT_EQ(unlike, c.unlike) << c.what;
      }
      // Swapping the two screens must not change the answer, tried at the cell where the answer
      // field has its cursor.
      EXPECT_EQ(CellDrawnAlike(*c.other, c.otherPhase, *c.screen, c.phase, cursorRow, cursorColumn),
                CellDrawnAlike(*c.screen, c.phase, *c.other, c.otherPhase, cursorRow, cursorColumn))
          << c.what << ": either way round";
    }
  }
}

// The canvas's layout holds the same picture, each pixel as bytes R, G, B,
// A: in colour and in monochrome, with the cursor and blinking text.
TEST(RenderScreen, InRgbaBytesEveryPixelIsTheSameColourRedFirst) {
  const CellScreen& title = ProgramScreens().title;
  for (const bool monochrome : {false, true}) {
    const auto argb = Render(title, BothShown, monochrome);
    std::vector<std::uint32_t> held(ImagePixels);
    RenderScreen(title, monochrome, BothShown, held.data(), PixelLayout::RgbaBytes);
    // Looks at the words as bytes in memory, which is the order the layout is about, so the check
    // does not depend on the machine's byte order.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(held.data());
    for (std::size_t pixel = 0; pixel < ImagePixels; ++pixel) {
      const std::uint32_t value = argb[pixel];
      // In the Argb value red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7 and alpha on
      // top: 0xFFAA5500 gives AA, 55, 00, FF.
      const std::vector<int> expected = {static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                                         static_cast<int>(value & 0xFF), static_cast<int>(value >> 24)};
      ASSERT_EQ(std::vector<int>(bytes + 4 * pixel, bytes + 4 * pixel + 4), expected) << "pixel " << pixel;
    }
  }
}

TEST(InLayout, PutsRedFirstInRgbaBytes) {
  // The first colour has three different parts, so two swapped channels would show. The second has
  // only blue, which must come third.
  const std::uint32_t held[] = {InLayout(0xFFAA5500, PixelLayout::RgbaBytes),
                                InLayout(0xFF0000AA, PixelLayout::RgbaBytes)};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(held);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 8), (std::vector<int>{0xAA, 0x55, 0x00, 0xFF, 0x00, 0x00, 0xAA, 0xFF}));
  // In the Argb layout the value stays as it is.
  EXPECT_EQ(InLayout(0xFFAA5500, PixelLayout::Argb), 0xFFAA5500U);
}

}  // namespace
}  // namespace knoopspel
