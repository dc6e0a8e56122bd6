#pragma once
// The console in a window of its own: the cell screen drawn as a PC's text
// mode shows it (render/text_mode_image.h), scaled by whole factors and
// centred on black; keys from SDL's key and text events; tones on the
// speaker; the local wall clock. SDL is loaded at run time (sdl_video.h).
//
// The image is scaled into the window's own pixel surface, and only the
// cells that changed go to the display: a blinking cursor costs one cell's
// rectangle per blink instead of a whole frame through a renderer, which
// on a display without a GPU (a software OpenGL) costs a tenth of a core.
// On Wayland the window's pixels go to the compositor in shared memory of
// their own (window/wayland_shm.h), at the drawable's own size in pixels:
// crisp at the output's scale. Where SDL has no surface of 32-bit pixels
// (X servers of 16 or 30 bits), or that fails, the image goes through a
// streaming texture of SDL's renderer instead.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/real_time_console.h"
#include "console/speaker.h"
#include "console/undo.h"
#include "render/damage_map.h"
#include "render/text_mode_image.h"
#include "window/window_unavailable.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Texture;
union SDL_Event;

namespace knoopspel {

struct SdlVideo;
class WaylandShm;

struct WindowOptions {
  bool forceMonochrome = false;
  // Stretch the image to the 4:3 shape of a CRT instead of whole-factor
  // square pixels.
  bool crtAspect = false;
  // Called should the display go away (its X server end) while the window
  // is open; it must end the program.
  void (*displayGone)() = nullptr;
};

inline constexpr const char* WindowTitle = "KNOOPSPEL";
// The window's class on X11 and its app id on Wayland: the desktop entry's
// name, by which a dock finds the entry's icon.
inline constexpr const char* WindowClass = "nl.knoopspel.Knoopspel";

// The whole factor the window opens with: twice the screen's size times
// the desktop's scale, or the largest factor below that fits `usable`
// (at least 1).
int OpeningFactor(int usableWidth, int usableHeight, int imageHeight, int desktopScale);

// SDL's video drivers to try, in order, or nullptr to leave SDL's choice
// alone (SDL_VIDEODRIVER asks for one). Wayland first where WAYLAND_DISPLAY
// names a compositor, X11 otherwise; never the offscreen or dummy drivers,
// which show nothing.
const char* VideoDrivers(const char* sdlVideoDriver, const char* waylandDisplay);

// Where the image goes in a drawable area of `width` x `height` pixels.
struct ImagePlace {
  int x, y, width, height;
  bool operator==(const ImagePlace&) const = default;
};
// Square pixels: the largest whole factor that fits (at least 1, shrunk to
// fit only when even 1 does not). CRT shape: the largest 4:3 area.
// Centred either way.
ImagePlace PlaceImage(int width, int height, bool crtAspect);

class WindowConsole : public RealTimeConsole {
 public:
  // Opens the window (throws WindowUnavailable), then the speaker.
  WindowConsole(const WindowOptions& options, const SpeakerOpener& openSpeaker);
  ~WindowConsole() override;
  WindowConsole(const WindowConsole&) = delete;
  WindowConsole& operator=(const WindowConsole&) = delete;

  bool IsMonochrome() const override { return monochrome_; }

  // The image as last drawn (ImagePixels values, 0xAARRGGBB), and the cells
  // and the blink phase it shows.
  const std::vector<std::uint32_t>& Image() const { return pixels_; }
  const CellScreen& ImageScreen() const { return damage_.Shown(); }
  BlinkPhase ImagePhase() const { return damage_.ShownPhase(); }
  // How many times the window was drawn; for tests and measurements.
  std::uint64_t FramesDrawn() const { return framesDrawn_; }
  // The clock the window blinks by: seconds since it opened.
  double Since() const;

 protected:
  void Present() override;
  // The events waiting, and the screen drawn as they leave it.
  void TakeInput() override;
  // Nothing the caller can see changes before an event comes or a blinking
  // cell turns: waits for the first of these, or `deadline`, and draws.
  void AwaitInput(double deadline) override;

 private:
  // Draws what changed: cells, the blink phase, the window's size.
  void Refresh();
  // Renders the cells that look different now and notes their columns.
  void RenderChangedCells(BlinkPhase phase);
  // The whole window again: black around the image.
  void DrawAll();
  // The noted columns of each row from the image to the window.
  void DrawChanged();
  // Copies image pixels [x0, x1) x [y0, y1) to the window, scaled.
  void Scale(int x0, int y0, int x1, int y1);
  std::uint32_t Native(std::uint32_t argb);
  // The window's pixels to draw in, `target_`, as the window is now; false
  // when there are none.
  bool TakeTarget();
  // The rectangles drawn in `target_` to the display.
  void Show(const SDL_Rect* rects, int count);
  // Opens the renderer's path (throws WindowUnavailable).
  void OpenRenderer();
  // Handles the events that come within `timeoutMs` (0: only those waiting).
  // True when any came.
  bool PumpEvents(int timeoutMs);
  void Handle(const SDL_Event& event);
  // Milliseconds until the blink phase next changes, or `limit` (-1: none).
  int UntilBlinkChange(int limit) const;

  const SdlVideo* sdl_ = nullptr;
  void (*displayGone_)() = nullptr;
  bool monochrome_;
  bool crtAspect_;
  // In the order of construction; each Undo puts back what its step did.
  std::optional<Undo> videoClosed_;
  SDL_Window* window_ = nullptr;
  std::optional<Undo> windowDestroyed_;
  // The window's own surface, or shared memory of `frame_`'s pixels on
  // Wayland, or else a renderer with a streaming texture of them.
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<WaylandShm> shm_;
  SDL_Renderer* renderer_ = nullptr;
  std::optional<Undo> rendererDestroyed_;
  SDL_Texture* texture_ = nullptr;
  std::optional<Undo> textureDestroyed_;
  std::vector<std::uint32_t> frame_;
  struct Target {
    std::uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
  } target_;
  ImagePlace place_{};
  std::vector<int> sourceX_, sourceY_;  // the image's pixel for each window pixel of the place
  std::vector<std::pair<std::uint32_t, std::uint32_t>> nativeColours_;

  std::vector<std::uint32_t> pixels_;  // starts black: a blank screen
  DamageMap damage_;
  std::array<ColumnSpan, CellScreen::Rows> undrawn_{};  // rendered, not yet in the window
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  ScreenBlinking blinking_;
  bool windowStale_ = true;  // resized, exposed or restored: draw again
  bool imageBlack_ = true;   // nothing but a blank screen rendered yet: nothing to draw
  bool hidden_ = false;      // minimised or hidden: draw nothing
  // On Wayland: the title bar is the program's own (libdecor), and SDL 2 has
  // no window surface.
  bool wayland_ = false;
  bool swallowText_ = false;
  double startedAt_;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace knoopspel
