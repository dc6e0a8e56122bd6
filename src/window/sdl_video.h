#pragma once
// SDL's video and event functions, looked up at run time in
// libSDL2-2.0.so.0, so that the program links no SDL and a terminal game
// never loads it. The sound loads the same library for its audio; the
// loader counts both, and each initialises only its own subsystem.
#include <SDL.h>

#include <string>

namespace knoopspel {

#define KNOOPSPEL_SDL_VIDEO_FUNCTIONS(X) \
  X(SetHint)                             \
  X(InitSubSystem)                       \
  X(QuitSubSystem)                       \
  X(GetError)                            \
  X(GetCurrentVideoDriver)               \
  X(GetDisplayUsableBounds)              \
  X(CreateWindow)                        \
  X(DestroyWindow)                       \
  X(SetWindowMinimumSize)                \
  X(SetWindowFullscreen)                 \
  X(GetWindowFlags)                      \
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
};

// Loads the library once and finds every function; nullptr, with the reason
// in `problem`, when the library or a function is missing. The library
// stays loaded until the program ends.
const SdlVideo* LoadSdlVideo(std::string& problem);

// Once SDL's video runs on an X server: should the server go away, `gone`
// is called instead of Xlib's words and end; it must end the program.
void OnDisplayGone(const SdlVideo& sdl, void (*gone)());

}  // namespace knoopspel
