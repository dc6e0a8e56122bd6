#pragma once
// SDL's video and event functions, looked up at run time in
// libSDL2-2.0.so.0, so that the program links no SDL and a terminal game
// never loads it. The sound loads the same library for its audio; the
// loader counts both, and each initialises only its own subsystem.
#include <SDL.h>

#include <string>

#include "window/window_unavailable.h"

struct SDL_SysWMinfo;
struct wl_display;
struct wl_surface;

namespace knoopspel {

#define KNOOPSPEL_SDL_VIDEO_FUNCTIONS(X) \
  X(SetHint)                             \
  X(InitSubSystem)                       \
  X(QuitSubSystem)                       \
  X(GetError)                            \
  X(GetCurrentVideoDriver)               \
  X(GetDisplayUsableBounds)              \
  X(GetDesktopDisplayMode)               \
  X(CreateWindow)                        \
  X(DestroyWindow)                       \
  X(SetWindowMinimumSize)                \
  X(SetWindowFullscreen)                 \
  X(GetWindowFlags)                      \
  X(GetWindowPixelFormat)                \
  X(SetWindowSize)                       \
  X(SetWindowPosition)                   \
  X(ShowWindow)                          \
  X(CreateRenderer)                      \
  X(DestroyRenderer)                     \
  X(GetRendererOutputSize)               \
  X(CreateTexture)                       \
  X(DestroyTexture)                      \
  X(UpdateTexture)                       \
  X(RenderCopy)                          \
  X(RenderPresent)                       \
  X(SetWindowIcon)                       \
  X(CreateRGBSurfaceWithFormatFrom)      \
  X(FreeSurface)                         \
  X(GetWindowSurface)                    \
  X(UpdateWindowSurfaceRects)            \
  X(MapRGB)                              \
  X(PollEvent)                           \
  X(WaitEventTimeout)                    \
  X(StartTextInput)

// One member per function, named after it without the SDL_ prefix and typed
// as SDL's header declares it.
struct SdlVideo {
// The second `name` is the member being declared, which parentheses cannot hold.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KNOOPSPEL_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  KNOOPSPEL_SDL_VIDEO_FUNCTIONS(KNOOPSPEL_SDL_MEMBER)
#undef KNOOPSPEL_SDL_MEMBER
  // Declared in SDL_syswm.h, which brings Xlib's macros along.
  SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
  // SDL 2.26 and later; null before.
  void (*GetWindowSizeInPixels)(SDL_Window*, int*, int*) = nullptr;
};

// Loads the library once and finds every function; throws WindowUnavailable
// when the library or a function is missing. The library stays loaded
// until the program ends.
const SdlVideo& LoadSdlVideo();

// Once SDL's video runs on an X server: should the server go away, or
// refuse a request that nothing expects to fail (the window taken away
// under SDL), `gone` is called instead of Xlib's words and end; it must end
// the program.
void OnDisplayGone(const SdlVideo& sdl, void (*gone)());

// The same, set before SDL's video starts, so that it also holds as SDL
// closes its connections to an X server.
void BeforeSdlVideo(void (*gone)());

// On Wayland: whether the connection to the compositor has failed (SDL
// then reports only a quit event).
bool WaylandConnectionLost(const SdlVideo& sdl, SDL_Window* window);

// On Wayland: the compositor's connection and the window's surface, as SDL
// has them; null elsewhere.
struct WaylandWindow {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
};
WaylandWindow WaylandWindowOf(const SdlVideo& sdl, SDL_Window* window);

// The desktop's scale on an X server, a whole factor from 1: GDK_SCALE
// where it is set, otherwise Xft.dpi in the server's resources over 96.
int X11DesktopScale(const SdlVideo& sdl, SDL_Window* window);

// The scale that GDK_SCALE's value or an Xft.dpi value asks for; 0 where
// the value says nothing.
int ScaleOfGdkScale(const char* value);
int ScaleOfResources(const char* resources);

}  // namespace knoopspel
