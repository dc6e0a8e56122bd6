// What the floor programs show, drawn by the program itself: it runs on the
// virtual console until the title waits for its key, then writes into FOLDER
//   title.cells       the cells, for the bare curses program (floor_cells.h)
//   title.rgba        the renderer's 640 x 400 image, R, G, B, A bytes, for
//                     the bare SDL window and to check the page against
//   floor_page.html   the page that draws the same cells with putImageData,
//                     made from TEMPLATE
//   floor_data FOLDER TEMPLATE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "floor_cells.h"
#include "render/console_font.h"
#include "render/text_mode_image.h"
#include "support/program_title.h"

namespace {

using namespace knoopspel;

bool Write(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::fprintf(stderr, "floor_data: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (left > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (left > 2) group |= bytes[i + 2];
    text += digits[group >> 18];
    text += digits[(group >> 12) & 63];
    text += left > 1 ? digits[(group >> 6) & 63] : '=';
    text += left > 2 ? digits[group & 63] : '=';
  }
  return text;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// The page: the font, the cells (glyph, foreground, background) and the
// palette put into the template's placeholders.
std::string Page(const std::string& pageTemplate, const CellScreen& title) {
  std::vector<std::uint8_t> font(&ConsoleFont[0][0], &ConsoleFont[0][0] + sizeof ConsoleFont);
  std::vector<std::uint8_t> cells;
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      const Cell& cell = title.At(row, column);
      cells.insert(cells.end(), {cell.glyph, cell.foreground, cell.background});
    }
  std::string palette;
  for (const std::uint32_t colour : TextModePalette) palette += (palette.empty() ? "" : ",") + std::to_string(colour);
  std::string page = pageTemplate;
  Replace(page, "@FONT@", Base64(font));
  Replace(page, "@CELLS@", Base64(cells));
  Replace(page, "@PALETTE@", palette);
  Replace(page, "@CURSOR_FIRST_LINE@", std::to_string(CursorFirstLine));
  Replace(page, "@CURSOR_LAST_LINE@", std::to_string(CursorLastLine));
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_data FOLDER TEMPLATE\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ifstream templateFile(argv[2]);
  const std::string pageTemplate((std::istreambuf_iterator<char>(templateFile)), {});
  if (pageTemplate.empty()) {
    std::fprintf(stderr, "floor_data: cannot read %s\n", argv[2]);
    return 1;
  }
  CellScreen title;
  try {
    title = testing::ProgramTitle();
  } catch (const std::runtime_error& problem) {
    std::fprintf(stderr, "floor_data: %s\n", problem.what());
    return 1;
  }
  std::vector<floor::FloorCell> cells;
  for (int row = 1; row <= CellScreen::Rows; ++row)
    for (int column = 1; column <= CellScreen::Columns; ++column) {
      const Cell& cell = title.At(row, column);
      cells.push_back({cp437::ToUnicode(cell.glyph), cell.glyph, cell.foreground, cell.background, 0});
    }
  std::vector<std::uint32_t> pixels(ImagePixels);
  RenderScreen(title, false, BlinkPhase{}, pixels.data(), PixelLayout::RgbaBytes);
  const std::string page = Page(pageTemplate, title);
  const bool written = Write(folder + "/title.cells", cells.data(), cells.size() * sizeof cells[0]) &&
                       Write(folder + "/title.rgba", pixels.data(), pixels.size() * sizeof pixels[0]) &&
                       Write(folder + "/floor_page.html", page.data(), page.size());
  return written ? 0 : 1;
}
