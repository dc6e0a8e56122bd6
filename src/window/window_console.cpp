#include "window/window_console.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "console/system_clock.h"
#include "render/program_icon.h"
#include "window/sdl_video.h"
#include "window/wayland_shm.h"
#include "window/window_keys.h"

namespace knoopspel {

namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// 32-bit pixels of 8-bit colours, in any order.
bool Packed8888(std::uint32_t format) {
  return SDL_BYTESPERPIXEL(format) == 4 && SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
         SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
}

// The first place in a non-decreasing map of window pixels to image pixels
// that shows image pixel `value` or a later one.
int FirstAtOrAfter(const std::vector<int>& map, int value) {
  return static_cast<int>(std::lower_bound(map.begin(), map.end(), value) - map.begin());
}

// Makes the pages of the surface's pixels in one call, where the first
// drawing would otherwise stop at a fault for each of them: a millisecond of
// the first frame at twice the screen's size. Kernels before Linux 5.14
// know no such call; there the drawing makes them, as it always did.
void MakePages(const SDL_Surface& surface) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  auto* start = static_cast<std::uint8_t*>(surface.pixels);
  const std::size_t intoPage = reinterpret_cast<std::uintptr_t>(start) % page;
  madvise(start - intoPage, intoPage + static_cast<std::size_t>(surface.h) * surface.pitch, MADV_POPULATE_WRITE);
#else
  (void)surface;
#endif
}

}  // namespace

int OpeningFactor(int usableWidth, int usableHeight, int imageHeight, int desktopScale) {
  int factor = 2 * std::max(desktopScale, 1);
  while (factor > 1 && (usableWidth < factor * ImageWidth || usableHeight < factor * imageHeight)) --factor;
  return factor;
}

const char* VideoDrivers(const char* sdlVideoDriver, const char* waylandDisplay) {
  if (Set(sdlVideoDriver)) return nullptr;
  return Set(waylandDisplay) ? "wayland,x11" : "x11";
}

ImagePlace PlaceImage(int width, int height, bool crtAspect) {
  int w, h;
  if (crtAspect) {
    w = std::min(width, height * 4 / 3);
    h = w * 3 / 4;
  } else {
    const int factor = std::min(width / ImageWidth, height / ImageHeight);
    if (factor >= 1) {
      w = ImageWidth * factor;
      h = ImageHeight * factor;
    } else {
      w = std::min(width, height * ImageWidth / ImageHeight);
      h = w * ImageHeight / ImageWidth;
    }
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return ImagePlace{(width - w) / 2, (height - h) / 2, w, h};
}

WindowConsole::WindowConsole(const WindowOptions& options, const SpeakerOpener& openSpeaker)
    : monochrome_(options.forceMonochrome), crtAspect_(options.crtAspect), pixels_(ImagePixels, 0xFF000000),
      startedAt_(MonotonicSeconds()) {
  const char* const requestedDriver = std::getenv("SDL_VIDEODRIVER");
  const char* const waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  if (!Set(requestedDriver) && !Set(waylandDisplay) && !Set(std::getenv("DISPLAY")))
    throw WindowUnavailable("cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  sdl_ = &LoadSdlVideo();
  const SdlVideo& sdl = *sdl_;
  if (const char* drivers = VideoDrivers(requestedDriver, waylandDisplay)) sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers);
  // The dock's icon: the class and app id name the desktop entry. Read by
  // SDL from the environment only; a user's own setting stays.
  setenv("SDL_VIDEO_X11_WMCLASS", WindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", WindowClass, 0);
  // SDL would otherwise take over SIGINT and SIGTERM.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface is the display's pixels (shared memory on
  // X11), never an OpenGL texture behind SDL's back: a cell's change is a
  // cell's work. Where that surface is no good, the renderer's path is
  // taken openly (OpenRenderer).
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A desktop's compositor stays on while the game runs.
  sdl.SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (options.displayGone != nullptr) BeforeSdlVideo(options.displayGone);
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowUnavailable("cannot open a window: %s", sdl.GetError());
  videoClosed_.emplace([this] { sdl_->QuitSubSystem(SDL_INIT_VIDEO); });
  const char* const driver = sdl.GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  wayland_ = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  if (options.displayGone != nullptr) {
    displayGone_ = options.displayGone;
    OnDisplayGone(sdl, options.displayGone);
  }
  const int imageHeight = crtAspect_ ? ImageWidth * 3 / 4 : ImageHeight;
  // The window's own surface where the display has 32-bit pixels of 8-bit
  // colours (the cheapest path), or on Wayland shared memory of the
  // program's own (SDL 2 has no such surface there); SDL's renderer
  // everywhere else. A window for the renderer is an OpenGL one from the
  // start: SDL would otherwise make it again, a second window, once the
  // renderer comes.
  SDL_DisplayMode mode{};
  const bool ownSurface = wayland_ ? sdl.GetWindowSizeInPixels != nullptr
                                   : sdl.GetDesktopDisplayMode(0, &mode) == 0 && Packed8888(mode.format);
  // Hidden until its size is known: on X11 the desktop's scale is read from
  // the server the window is on.
  const std::uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  const auto createWindow = [&](std::uint32_t more) {
    return sdl.CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ImageWidth * 2,
                            imageHeight * 2, flags | more);
  };
  window_ = createWindow(ownSurface ? 0 : SDL_WINDOW_OPENGL);
  // No OpenGL: SDL's software renderer, on the window's own surface.
  if (window_ == nullptr && !ownSurface) window_ = createWindow(0);
  if (window_ == nullptr) throw WindowUnavailable("cannot open a window: %s", sdl.GetError());
  windowDestroyed_.emplace([this] { sdl_->DestroyWindow(window_); });
  SDL_Rect usable{0, 0, 2 * ImageWidth, 2 * imageHeight};
  sdl.GetDisplayUsableBounds(0, &usable);
  // On Wayland the window's size is in the output's logical pixels, and its
  // drawable is at the output's scale.
  const int factor = OpeningFactor(usable.w, usable.h, imageHeight, x11 ? X11DesktopScale(sdl, window_) : 1);
  sdl.SetWindowSize(window_, ImageWidth * factor, imageHeight * factor);
  sdl.SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  sdl.SetWindowMinimumSize(window_, ImageWidth / 4, ImageHeight / 4);
  const std::vector<std::uint32_t> icon = IconImage(IconSmall);
  if (SDL_Surface* iconSurface = sdl.CreateRGBSurfaceWithFormatFrom(
          const_cast<std::uint32_t*>(icon.data()), IconSmall, IconSmall, 32, IconSmall * 4, SDL_PIXELFORMAT_ARGB8888)) {
    sdl.SetWindowIcon(window_, iconSurface);
    sdl.FreeSurface(iconSurface);
  }
  sdl.ShowWindow(window_);
  if (ownSurface && wayland_) {
    const WaylandWindow handles = WaylandWindowOf(sdl, window_);
    shm_ = WaylandShm::Open(handles.display, handles.surface);
  } else if (ownSurface && Packed8888(sdl.GetWindowPixelFormat(window_))) {
    surface_ = sdl.GetWindowSurface(window_);
  }
  if (surface_ == nullptr && !shm_) OpenRenderer();
  // The image is black, as a blank screen shows; the window is drawn only
  // once the screen shows more.
  damage_.Assume(CellScreen{}, BlinkPhase{});
  // Only now: the audio starts in the background while the window is used.
  OpenSpeaker(openSpeaker);
}

WindowConsole::~WindowConsole() = default;

void WindowConsole::OpenRenderer() {
  const SdlVideo& sdl = *sdl_;
  // A window made without OpenGL (the display has none) takes SDL's
  // software renderer: an OpenGL one would make the window again, twice
  // where OpenGL ES fails as well, and each time the desktop would see it
  // go and a new one come.
  const bool openGl = (sdl.GetWindowFlags(window_) & SDL_WINDOW_OPENGL) != 0;
  renderer_ = sdl.CreateRenderer(window_, -1, openGl ? 0 : SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    const char* reason = sdl.GetError();
    if (reason == nullptr || reason[0] == '\0')
      throw WindowUnavailable("cannot open a window: SDL can draw in it neither directly nor through a renderer");
    throw WindowUnavailable("cannot open a window: %s", reason);
  }
  rendererDestroyed_.emplace([this] { sdl_->DestroyRenderer(renderer_); });
  textureDestroyed_.emplace([this] {
    if (texture_ != nullptr) sdl_->DestroyTexture(texture_);
  });
  if (!TakeTarget()) throw WindowUnavailable("cannot open a window: %s", sdl.GetError());
}

bool WindowConsole::TakeTarget() {
  if (shm_) {
    int width = 0, height = 0;
    sdl_->GetWindowSizeInPixels(window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    if (width != target_.width || height != target_.height) {
      frame_.assign(static_cast<std::size_t>(width) * height, 0xFF000000);
      target_ = {reinterpret_cast<std::uint8_t*>(frame_.data()), width * 4, width, height};
    }
    return true;
  }
  if (renderer_ == nullptr) {
    surface_ = sdl_->GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    target_ = {static_cast<std::uint8_t*>(surface_->pixels), surface_->pitch, surface_->w, surface_->h};
    return true;
  }
  int width = 0, height = 0;
  if (sdl_->GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return false;
  if (texture_ == nullptr || width != target_.width || height != target_.height) {
    if (texture_ != nullptr) sdl_->DestroyTexture(texture_);
    texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) return false;
    frame_.assign(static_cast<std::size_t>(width) * height, 0xFF000000);
    target_ = {reinterpret_cast<std::uint8_t*>(frame_.data()), width * 4, width, height};
  }
  return true;
}

void WindowConsole::Show(const SDL_Rect* rects, int count) {
  if (shm_) {
    shm_->Show(frame_.data(), target_.width, target_.height, rects, count);
    return;
  }
  if (renderer_ == nullptr) {
    sdl_->UpdateWindowSurfaceRects(window_, rects, count);
    return;
  }
  // One rectangle around them all, as SDL's own texture framebuffer does;
  // the whole texture then goes to the drawable, pixel for pixel.
  SDL_Rect around = rects[0];
  for (int i = 1; i < count; ++i) {
    const int right = std::max(around.x + around.w, rects[i].x + rects[i].w);
    const int bottom = std::max(around.y + around.h, rects[i].y + rects[i].h);
    around.x = std::min(around.x, rects[i].x);
    around.y = std::min(around.y, rects[i].y);
    around.w = right - around.x;
    around.h = bottom - around.y;
  }
  sdl_->UpdateTexture(
      texture_, &around,
      target_.pixels + static_cast<std::size_t>(around.y) * target_.pitch + static_cast<std::size_t>(around.x) * 4,
      target_.pitch);
  sdl_->RenderCopy(renderer_, texture_, nullptr, nullptr);
  sdl_->RenderPresent(renderer_);
}

double WindowConsole::Since() const { return MonotonicSeconds() - startedAt_; }

void WindowConsole::RenderChangedCells(BlinkPhase phase) {
  damage_.Update(screen_, phase);
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    const ColumnSpan changed = damage_.ChangedColumns(row);
    if (changed.first == 0) continue;
    for (int column = changed.first; column <= changed.last; ++column)
      if (damage_.Changed(row, column)) RenderCell(screen_, row, column, monochrome_, phase, pixels_.data());
    ColumnSpan& undrawn = undrawn_[row - 1];
    undrawn.first = undrawn.first == 0 ? changed.first : std::min(undrawn.first, changed.first);
    undrawn.last = std::max(undrawn.last, changed.last);
  }
}

void WindowConsole::Refresh() {
  if (screen_.Version() != shownVersion_) {
    blinking_ = BlinkingOf(screen_);
    shownVersion_ = screen_.Version();
  }
  if (hidden_) return;
  const BlinkPhase phase = VisiblePhase(blinking_, Since());
  if (damage_.Shown().Version() != screen_.Version() || phase != damage_.ShownPhase()) RenderChangedCells(phase);
  if (imageBlack_ && damage_.AnyChanged()) {
    imageBlack_ = false;
    // Typed text is asked for once the first screen shows: setting up the
    // input method is no part of the window's first frame.
    sdl_->StartTextInput();
  }
  if (imageBlack_) return;
  if (windowStale_)
    DrawAll();
  else
    DrawChanged();
}

std::uint32_t WindowConsole::Native(std::uint32_t argb) {
  if (surface_ == nullptr) return argb;  // the texture's or shared memory's pixels are the image's own
  for (const auto& [known, native] : nativeColours_)
    if (known == argb) return native;
  const std::uint32_t native = sdl_->MapRGB(surface_->format, static_cast<std::uint8_t>(argb >> 16),
                                            static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb));
  nativeColours_.emplace_back(argb, native);
  return native;
}

void WindowConsole::Scale(int x0, int y0, int x1, int y1) {
  // The window pixels whose image pixel lies in the rectangle.
  const int left = FirstAtOrAfter(sourceX_, x0), right = FirstAtOrAfter(sourceX_, x1);
  const int top = FirstAtOrAfter(sourceY_, y0), bottom = FirstAtOrAfter(sourceY_, y1);
  const auto windowRow = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(target_.pixels + static_cast<std::size_t>(place_.y + y) * target_.pitch) +
           place_.x;
  };
  std::uint32_t lastIn = 0, lastOut = Native(0);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* out = windowRow(y);
    // A window row that shows the same image row as the one above is a copy of it.
    if (y > top && sourceY_[y] == sourceY_[y - 1]) {
      std::copy(windowRow(y - 1) + left, windowRow(y - 1) + right, out + left);
      continue;
    }
    const std::uint32_t* in = pixels_.data() + static_cast<std::size_t>(sourceY_[y]) * ImageWidth;
    for (int x = left; x < right; ++x) {
      const std::uint32_t pixel = in[sourceX_[x]];
      if (pixel != lastIn) {
        lastIn = pixel;
        lastOut = Native(pixel);
      }
      out[x] = lastOut;
    }
  }
}

void WindowConsole::DrawAll() {
  if (!TakeTarget()) return;
  nativeColours_.clear();
  place_ = PlaceImage(target_.width, target_.height, crtAspect_);
  sourceX_.resize(place_.width);
  sourceY_.resize(place_.height);
  for (int x = 0; x < place_.width; ++x) sourceX_[x] = static_cast<int>(std::int64_t{x} * ImageWidth / place_.width);
  for (int y = 0; y < place_.height; ++y) sourceY_[y] = static_cast<int>(std::int64_t{y} * ImageHeight / place_.height);
  if (surface_ != nullptr) MakePages(*surface_);
  // Black around the image; the image covers the rest.
  const std::uint32_t black = Native(0xFF000000);
  for (int y = 0; y < target_.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(target_.pixels + static_cast<std::size_t>(y) * target_.pitch);
    if (y < place_.y || y >= place_.y + place_.height) {
      std::fill(row, row + target_.width, black);
    } else {
      std::fill(row, row + place_.x, black);
      std::fill(row + place_.x + place_.width, row + target_.width, black);
    }
  }
  Scale(0, 0, ImageWidth, ImageHeight);
  const SDL_Rect all{0, 0, target_.width, target_.height};
  Show(&all, 1);
  undrawn_ = {};
  windowStale_ = false;
  ++framesDrawn_;
}

void WindowConsole::DrawChanged() {
  if (target_.pixels == nullptr) return;
  std::vector<SDL_Rect> rects;
  for (int row = 1; row <= CellScreen::Rows; ++row) {
    auto& [first, last] = undrawn_[row - 1];
    if (first == 0) continue;
    const int x0 = (first - 1) * CellWidth, x1 = last * CellWidth;
    const int y0 = (row - 1) * CellHeight, y1 = row * CellHeight;
    Scale(x0, y0, x1, y1);
    const int left = FirstAtOrAfter(sourceX_, x0), top = FirstAtOrAfter(sourceY_, y0);
    rects.push_back(SDL_Rect{place_.x + left, place_.y + top, FirstAtOrAfter(sourceX_, x1) - left,
                             FirstAtOrAfter(sourceY_, y1) - top});
    first = last = 0;
  }
  if (rects.empty()) return;
  Show(rects.data(), static_cast<int>(rects.size()));
  ++framesDrawn_;
}

void WindowConsole::Present() { Refresh(); }

void WindowConsole::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // SDL's only word on Wayland that the compositor has gone.
      if (displayGone_ != nullptr && WaylandConnectionLost(*sdl_, window_)) displayGone_();
      // Closing the window ends the game at once, tones and all.
      throw ProgramInterrupted(0);
    case SDL_WINDOWEVENT:
      // A new size, full screen, a window uncovered or restored: all of it again.
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          hidden_ = false;
          windowStale_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The program's own decorations (libdecor, on Wayland) are drawn
          // anew for the focus and show with the window's next frame.
          windowStale_ = windowStale_ || wayland_;
          break;
        case SDL_WINDOWEVENT_CLOSE: throw ProgramInterrupted(0);
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      const WindowKey key = KeyFromSdl(event.key.keysym.sym, event.key.keysym.mod);
      swallowText_ = key.swallowsText;
      switch (key.kind) {
        case WindowKey::Kind::Key: AddKey(key.key); break;
        case WindowKey::Kind::Interrupt: throw ProgramInterrupted(SIGINT);
        case WindowKey::Kind::ToggleFullScreen: {
          const bool full = sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          sdl_->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          windowStale_ = true;
          break;
        }
        case WindowKey::Kind::None: break;
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (swallowText_) {
        swallowText_ = false;
        break;
      }
      for (const Key key : KeysFromText(event.text.text)) AddKey(key);
      break;
    default: break;
  }
}

bool WindowConsole::PumpEvents(int timeoutMs) {
  SDL_Event event;
  if (!(timeoutMs != 0 ? sdl_->WaitEventTimeout(&event, timeoutMs) : sdl_->PollEvent(&event))) return false;
  Handle(event);
  while (sdl_->PollEvent(&event)) Handle(event);
  return true;
}

int WindowConsole::UntilBlinkChange(int limit) const {
  if (!blinking_.Any() || hidden_) return limit;
  const double now = Since();
  const double change = NextVisibleChange(blinking_, now);
  const int ms = std::max(1, static_cast<int>(std::ceil((change - now) * 1000)));
  return limit < 0 ? ms : std::min(ms, limit);
}

void WindowConsole::TakeInput() {
  PumpEvents(0);
  Refresh();
}

void WindowConsole::AwaitInput(double deadline) {
  const int limit = MillisecondsUntil(deadline);
  PumpEvents(UntilBlinkChange(deadline == UntilKey ? -1 : std::max(limit, 1)));
  Refresh();
}

}  // namespace knoopspel
