/*
 * Turns a text screen into one SVG string. The writer walks the screen row by row, backgrounds
 * before glyphs, and sorts the shapes into a steady and a blinking layer while it notes which
 * shade patterns were used. Only after that walk is the document put together: pattern definitions
 * first, then the steady layer, then the blinking one on top. Box glyphs and shades become shapes,
 * and the other visible glyphs become runs of text stretched to the cell grid.
 */
#include "screenshots/svg_screen.h"

#include <array>
#include <cstdio>
#include <set>
#include <sstream>

#include "console/cp437.h"

namespace knoopspel::screenshots {

namespace {

constexpr int CellWidth = 10;
constexpr int CellHeight = 20;
constexpr int Line = 2;  // distance of each line of a double line from the cell's middle

constexpr std::array<const char*, 16> Palette = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",   // the dark colours
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};  // the bright ones

// Screen positions count from 1 and pixels from 0: column 1 starts at x = 0, row 25 at y = 480.
int X(int column) { return (column - 1) * CellWidth; }
int Y(int row) { return (row - 1) * CellHeight; }
// The low four bits pick the colour and values from 16 up blink, so 30 is colour 14, blinking.
int Colour(const Cell& cell) { return cell.foreground & 15; }
bool Blinks(const Cell& cell) { return cell.foreground >= 16; }

bool IsBoxGlyph(std::uint8_t glyph) {
  switch (static_cast<char>(glyph)) {
    case cp437::DoubleHorizontal:
    case cp437::DoubleVertical:
    case cp437::DoubleTopLeft:
    case cp437::DoubleTopRight:
    case cp437::DoubleBottomLeft:
    case cp437::DoubleBottomRight: return true;
    default: return false;
  }
}

// Zero means that the glyph is no shade; callers use the result as a condition too.
int ShadeLevel(std::uint8_t glyph) {  // quarters of the cell's dots lit
  switch (static_cast<char>(glyph)) {
    case cp437::LightShade: return 1;
    case cp437::MediumShade: return 2;
    case cp437::DarkShade: return 3;
    default: return 0;
  }
}

// The two strokes of a double-line glyph as SVG path data.
std::string BoxPath(std::uint8_t glyph, int x, int y) {
  // Strokes run right up to the cell's edges, so that the lines of neighbouring cells meet without
  // a gap.
  const int left = x, right = x + CellWidth, top = y, bottom = y + CellHeight;
  const int cx = x + CellWidth / 2, cy = y + CellHeight / 2;
  const int a = Line;
  // Eight numbers of at most three digits, with their letters and spaces, take far less than this.
  char path[160];
  switch (static_cast<char>(glyph)) {
    case cp437::DoubleHorizontal:
      std::snprintf(path, sizeof path, "M%d %dH%dM%d %dH%d", left, cy - a, right, left, cy + a, right);
      break;
    case cp437::DoubleVertical:
      std::snprintf(path, sizeof path, "M%d %dV%dM%d %dV%d", cx - a, top, bottom, cx + a, top, bottom);
      break;
    // A corner is an outer and an inner bend. In the cell at 0,0 the middle is 5,10, which gives
    // M10 8H3V20 for the outer one and M10 12H7V20 for the inner one.
    case cp437::DoubleTopLeft:
      std::snprintf(path, sizeof path, "M%d %dH%dV%dM%d %dH%dV%d", right, cy - a, cx - a, bottom, right, cy + a, cx + a,
                    bottom);
      break;
    case cp437::DoubleTopRight:
      std::snprintf(path, sizeof path, "M%d %dH%dV%dM%d %dH%dV%d", left, cy - a, cx + a, bottom, left, cy + a, cx - a,
                    bottom);
      break;
    case cp437::DoubleBottomLeft:
      std::snprintf(path, sizeof path, "M%d %dV%dH%dM%d %dV%dH%d", cx - a, top, cy + a, right, cx + a, top, cy - a,
                    right);
      break;
    // Any other glyph would end up here as well, so callers check IsBoxGlyph first.
    default:  // DoubleBottomRight
      std::snprintf(path, sizeof path, "M%d %dV%dH%dM%d %dV%dH%d", cx + a, top, cy + a, left, cx - a, top, cy - a,
                    left);
      break;
  }
  return path;
}

// These three characters are markup in XML and would break the document if written as they are.
std::string Escaped(char32_t c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return cp437::Utf8(c);
  }
}

class SvgWriter {
 public:
  explicit SvgWriter(const CellScreen& screen) : screen_(screen) {}

  // Meant to be called once per writer, since the layers keep what was added to them.
  std::string Write() {
    steady_ << "<rect width=\"" << CellScreen::Columns * CellWidth << "\" height=\"" << CellScreen::Rows * CellHeight
            << "\" fill=\"" << Palette[0] << "\"/>\n";
    for (int row = 1; row <= CellScreen::Rows; ++row) {
      Backgrounds(row);
      Glyphs(row);
    }
    Cursor();
    std::ostringstream svg;
    // Patterns() must run after the loop above, because Glyphs() fills patterns_, even though the
    // definitions come first in the output. The blinking cells and the cursor share one animated
    // group, so they blink in step: 0.28 s shown, 0.28 s hidden.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << CellScreen::Columns * CellWidth << "\" height=\""
        << CellScreen::Rows * CellHeight << "\" viewBox=\"0 0 " << CellScreen::Columns * CellWidth << ' '
        << CellScreen::Rows * CellHeight << "\">\n"
        << "<defs>\n"
        << Patterns() << "</defs>\n"
        << "<g font-family=\"DejaVu Sans Mono, Consolas, Menlo, monospace\" font-size=\"16\" "
           "fill-rule=\"nonzero\" shape-rendering=\"crispEdges\">\n"
        << steady_.str() << "<g>\n"
        << "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"0.56s\" calcMode=\"discrete\" "
           "repeatCount=\"indefinite\"/>\n"
        << blinking_.str() << "</g>\n</g>\n</svg>\n";
    return svg.str();
  }

 private:
  std::ostringstream& Layer(const Cell& cell) { return Blinks(cell) ? blinking_ : steady_; }

  // One rectangle per run of cells with the same background.
  void Backgrounds(int row) {
    for (int column = 1; column <= CellScreen::Columns;) {
      const int colour = screen_.At(row, column).background;
      int end = column;
      while (end < CellScreen::Columns && screen_.At(row, end + 1).background == colour) ++end;
      // Black runs need no rectangle, as the whole picture already has a black ground. A blinking
      // cell's background goes to the steady layer too, so only its glyph blinks. A run over
      // columns 5 to 8 gives x = 40 and width 40.
      if (colour != 0)
        steady_ << "<rect x=\"" << X(column) << "\" y=\"" << Y(row) << "\" width=\"" << (end - column + 1) * CellWidth
                << "\" height=\"" << CellHeight << "\" fill=\"" << Palette[colour] << "\"/>\n";
      column = end + 1;
    }
  }

  void Glyphs(int row) {
    // The loop header does not advance the column; each branch has to do it.
    for (int column = 1; column <= CellScreen::Columns;) {
      const Cell& cell = screen_.At(row, column);
      if (IsBoxGlyph(cell.glyph)) {
        Layer(cell) << "<path d=\"" << BoxPath(cell.glyph, X(column), Y(row)) << "\" stroke=\"" << Palette[Colour(cell)]
                    << "\" fill=\"none\"/>\n";
        ++column;
      } else if (int level = ShadeLevel(cell.glyph)) {
        // The set keeps one entry per level and colour, however many cells use it.
        patterns_.insert({level, Colour(cell)});
        Layer(cell) << "<rect x=\"" << X(column) << "\" y=\"" << Y(row) << "\" width=\"" << CellWidth << "\" height=\""
                    << CellHeight << "\" fill=\"url(#" << PatternId(level, Colour(cell)) << ")\"/>\n";
        ++column;
      } else if (cell.glyph == ' ' || cell.glyph == 0) {
        ++column;
      } else {
        // The first cell is not blank here, so the returned column lies beyond it and the loop
        // moves on.
        column = TextRun(row, column);
      }
    }
  }

  // Text up to the next cell of another colour or a drawn glyph; trailing
  // blanks are left out. Returns the column after the run.
  int TextRun(int row, int first) {
    const Cell& start = screen_.At(row, first);
    std::string text;
    int last = first;
    for (int column = first; column <= CellScreen::Columns; ++column) {
      const Cell& cell = screen_.At(row, column);
      // Comparing the whole foreground value, blinking included, keeps a run within one layer. A
      // change of background does not end it.
      if (cell.foreground != start.foreground || IsBoxGlyph(cell.glyph) || ShadeLevel(cell.glyph)) break;
      text += Escaped(cp437::ToUnicode(cell.glyph));
      if (cell.glyph != ' ') last = column;
    }
    // Cut the blanks after the last visible character.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The text length forces 10 pixels per character whatever font the viewer has, so columns stay
    // aligned. A run of 4 characters from column 5 on row 3 gets x = 40, baseline y = 55 and
    // length 40.
    Layer(start) << "<text x=\"" << X(first) << "\" y=\"" << Y(row) + 15 << "\" textLength=\""
                 << (last - first + 1) * CellWidth << "\" lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\" "
                 << "fill=\"" << Palette[Colour(start)] << "\">" << text << "</text>\n";
    // Blanks after the last visible character are handed back to Glyphs(), which skips them.
    return last + 1;
  }

  void Cursor() {
    if (!screen_.CursorVisible()) return;
    const int row = screen_.CursorRow(), column = screen_.CursorColumn();
    // A cursor outside the screen is not drawn, and this check must come before the cell is read
    // for its colour.
    if (row < 1 || row > CellScreen::Rows || column < 1 || column > CellScreen::Columns) return;
    // A bar two pixels high, one pixel above the cell's bottom edge: on row 1 it covers y = 17 and
    // 18. It takes the text colour of the cell beneath it.
    blinking_ << "<rect x=\"" << X(column) << "\" y=\"" << Y(row) + CellHeight - 3 << "\" width=\"" << CellWidth
              << "\" height=\"2\" fill=\"" << Palette[Colour(screen_.At(row, column))] << "\"/>\n";
  }

  // Used for both the definition and the fill that refers to it, so the two always match; level 2
  // in colour 7 is shade2-7.
  static std::string PatternId(int level, int colour) {
    return "shade" + std::to_string(level) + "-" + std::to_string(colour);
  }

  // Dot patterns of 2 x 2 pixels: one, two or three of them lit.
  std::string Patterns() const {
    std::ostringstream defs;
    for (const auto& [level, colour] : patterns_) {
      defs << "<pattern id=\"" << PatternId(level, colour)
           << "\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">";
      // Each level adds a dot to the one before: a corner, then its diagonal, then a third. Tiles
      // are counted from the picture's origin and fit the 10 x 20 cell evenly, so shades continue
      // across cells.
      const int lit[3][2] = {{0, 0}, {1, 1}, {1, 0}};
      for (int k = 0; k < level; ++k)
        defs << "<rect x=\"" << lit[k][0] << "\" y=\"" << lit[k][1] << "\" width=\"1\" height=\"1\" fill=\""
             << Palette[colour] << "\"/>";
      defs << "</pattern>\n";
    }
    return defs.str();
  }

  // Only a reference, so the screen must outlive the writer.
  const CellScreen& screen_;
  std::ostringstream steady_;
  std::ostringstream blinking_;
  std::set<std::pair<int, int>> patterns_;
};

}  // namespace

// The writer lives just for this expression, which gives each picture empty layers.
std::string ScreenToSvg(const CellScreen& screen) { return SvgWriter(screen).Write(); }

}  // namespace knoopspel::screenshots
