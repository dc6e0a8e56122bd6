// The floor of the window's figures (bench/measure-window): a bare SDL2
// window of the game's size that shows the renderer's title image with one
// blit. After any key it is an answer field: the cursor's underline blinks at
// the text mode's rhythm and the clock's cells change once a second, each
// change one rectangle, waking only for them; every key draws one rectangle.
// It uses nothing of the C++ library.
// With --high-dpi the window asks for SDL's high-DPI drawable and draws in
// its device pixels: crisp at a Wayland output's scale, as the game draws,
// where without it the compositor scales the window up.
//   floor_window [--high-dpi] TITLE.RGBA    (written by floor_data); closing the window ends it
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "render/text_mode_image.h"

namespace {

using namespace knoopspel;

constexpr int Width = ImageWidth, Height = ImageHeight, WindowScale = 2;
constexpr int FieldRow = 17, FieldColumn = 27, ClockRow = 21, ClockColumn = 71, ClockCells = 5;
constexpr int CursorLines = CursorLastLine - CursorFirstLine + 1;
std::uint8_t Image[ImagePixels * 4];
// Drawable pixels per image pixel: the window's scale times the output's
// where the drawable is high-DPI.
int Scale = WindowScale;

bool ReadImage(const char* path) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  std::size_t got = 0;
  for (ssize_t n = 1; got < sizeof Image && n > 0; got += n > 0 ? static_cast<std::size_t>(n) : 0)
    n = read(file, Image + got, sizeof Image - got);
  close(file);
  return got == sizeof Image;
}

// A rectangle of cells (rows and columns from 1) in window pixels; `lines`
// of them from `firstLine`.
SDL_Rect Cells(int row, int column, int count, int firstLine = 0, int lines = CellHeight) {
  return SDL_Rect{(column - 1) * CellWidth * Scale, ((row - 1) * CellHeight + firstLine) * Scale,
                  count * CellWidth * Scale, lines * Scale};
}

void Fill(SDL_Window* window, SDL_Surface* screen, SDL_Rect rect, Uint8 grey) {
  SDL_FillRect(screen, &rect, SDL_MapRGB(screen->format, grey, grey, grey));
  SDL_UpdateWindowSurfaceRects(window, &rect, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const bool highDpi = argc == 3 && SDL_strcmp(argv[1], "--high-dpi") == 0;
  if (argc != 2 + (highDpi ? 1 : 0) || !ReadImage(argv[argc - 1])) {
    std::fprintf(stderr, "usage: floor_window [--high-dpi] TITLE.RGBA (as floor_data writes it)\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
    return 1;
  }
  // As the game does on X11: the window's own surface, no OpenGL. SDL 2 has
  // no such surface on Wayland: there SDL's own texture behind it.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window =
      SDL_CreateWindow("KNOOPSPEL floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width * WindowScale,
                       Height * WindowScale, highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  SDL_Surface* screen = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (screen != nullptr) Scale = screen->w / Width;
  SDL_Surface* title =
      SDL_CreateRGBSurfaceWithFormatFrom(Image, Width, Height, 32, Width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (screen == nullptr || title == nullptr) {
    std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_BlitScaled(title, nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(window);

  double fieldOpenedAt = -1;
  long long shownSecond = -1, shownBlink = -1;
  for (;;) {
    int wait = -1;
    const double now = static_cast<double>(SDL_GetTicks64()) / 1000;
    if (fieldOpenedAt >= 0) {
      const double since = now - fieldOpenedAt;
      const double nextBlink =
          (std::floor(since * BlinkFrameRate / CursorBlinkFrames) + 1) * CursorBlinkFrames / BlinkFrameRate;
      const double next = std::fmin(nextBlink, std::floor(since) + 1);
      wait = static_cast<int>(std::ceil((next - since) * 1000));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait) != 0) {
      if (event.type == SDL_QUIT) break;
      if (event.type == SDL_KEYDOWN) {
        if (fieldOpenedAt < 0) fieldOpenedAt = now;
        Fill(window, screen, Cells(FieldRow, FieldColumn + 1, 1), 0xAA);
      }
    }
    if (fieldOpenedAt < 0) continue;
    const double since = static_cast<double>(SDL_GetTicks64()) / 1000 - fieldOpenedAt;
    const auto blink = static_cast<long long>(std::floor(since * BlinkFrameRate / CursorBlinkFrames));
    if (blink != shownBlink) {
      shownBlink = blink;
      Fill(window, screen, Cells(FieldRow, FieldColumn, 1, CursorFirstLine, CursorLines), blink % 2 == 0 ? 0xAA : 0);
    }
    const auto second = static_cast<long long>(since);
    if (second != shownSecond) {
      shownSecond = second;
      Fill(window, screen, Cells(ClockRow, ClockColumn, ClockCells), second % 2 == 0 ? 0x55 : 0xAA);
    }
  }
  SDL_FreeSurface(title);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
