// pictures: the icons and the README's picture, drawn by the
// text-mode renderer.
//   pictures icon <size> <file.png>
//   pictures screen <title|game> <file.png> [scale]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/png_file.h"
#include "render/program_icon.h"
#include "render/text_mode_image.h"
#include "shell/main_flow.h"
#include "virtual/virtual_console.h"

namespace {

using namespace knoopspel;

// The program on the virtual console up to the title screen, or to the
// first pair of a game with "ha" typed into the answer field.
CellScreen ProgramScreen(const std::string& which) {
  VirtualConsole console;
  console.PressKey('t', 1.0);
  if (which == "game") {
    console.PressKey('1', 2.0);
    console.Type("ha", 3.0);
  }
  console.PressKey(keys::Escape, 6.0);
  console.PressKey('9', 7.0);
  CellScreen wanted;
  const double at = which == "game" ? 5.9 : 0.9;
  console.onPresent = [&](const CellScreen& screen) {
    if (console.Elapsed() <= at) wanted = screen;
  };
  RunProgram(console);
  return wanted;
}

int Usage() {
  std::fputs("usage: pictures icon <size> <file.png> | screen <title|game> <file.png> [scale]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "icon") {
    const int size = std::atoi(args[1].c_str());
    if (size < 16 || size > 1024) return Usage();
    return WritePng(args[2], IconImage(size), size, size) ? 0 : 1;
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "screen" && (args[1] == "title" || args[1] == "game")) {
    const int scale = args.size() == 4 ? std::atoi(args[3].c_str()) : 1;
    if (scale < 1 || scale > 4) return Usage();
    std::vector<std::uint32_t> image(ImagePixels);
    // The cursor in its shown phase.
    RenderScreen(ProgramScreen(args[1]), false, BlinkPhase{}, image.data());
    std::vector<std::uint32_t> scaled(ImagePixels * scale * scale);
    for (int y = 0; y < ImageHeight * scale; ++y)
      for (int x = 0; x < ImageWidth * scale; ++x)
        scaled[static_cast<std::size_t>(y) * ImageWidth * scale + x] = image[(y / scale) * ImageWidth + x / scale];
    return WritePng(args[2], scaled, ImageWidth * scale, ImageHeight * scale) ? 0 : 1;
  }
  return Usage();
}
