// Writes the title screen as the renderer draws it, for the page's tests to
// compare with the canvas: render_title [--mono] image.rgba
// The program runs on the virtual console until the title waits for its
// key; the image is 640 x 400 pixels of R, G, B, A bytes, row by row. The
// rows of the screen go to stdout as UTF-8, one line each.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"
#include "render/text_mode_image.h"
#include "support/program_title.h"

int main(int argc, char** argv) {
  using namespace knoopspel;
  const bool mono = argc == 3 && std::strcmp(argv[1], "--mono") == 0;
  if (argc != 2 && !mono) {
    std::fprintf(stderr, "usage: render_title [--mono] image.rgba\n");
    return 2;
  }
  CellScreen title;
  try {
    title = testing::ProgramTitle(mono);
  } catch (const std::runtime_error& problem) {
    std::fprintf(stderr, "render_title: %s\n", problem.what());
    return 1;
  }
  std::vector<std::uint32_t> pixels(ImagePixels);
  RenderScreen(title, mono, BlinkPhase{}, pixels.data(), PixelLayout::RgbaBytes);
  std::ofstream out(argv[argc - 1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4));
  if (!out) {
    std::fprintf(stderr, "render_title: cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    std::string line;
    for (int column = 1; column <= CellScreen::Columns; ++column)
      line += cp437::Utf8(cp437::ToUnicode(title.At(row, column).glyph));
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
