#include "window/sdl_video.h"

#include <SDL_syswm.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace knoopspel {

namespace {

constexpr const char* LibraryName = "libSDL2-2.0.so.0";

struct Loaded {
  SdlVideo functions;
  std::optional<WindowUnavailable> problem;
};

Loaded Load() {
  Loaded loaded;
  // Lazily bound: the window's first frame does not wait for every
  // function of SDL and of the libraries under it to be looked up.
  void* library = dlopen(LibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.problem.emplace(WindowUnavailable(
        "cannot open a window: SDL2's library libSDL2-2.0.so.0 is missing (install libsdl2-2.0-0): %s",
        reason != nullptr ? reason : LibraryName));
    return loaded;
  }
  SdlVideo& f = loaded.functions;
#define KNOOPSPEL_SDL_LOOK_UP(name)                                                                        \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, "SDL_" #name));                               \
  if (f.name == nullptr) {                                                                                 \
    loaded.problem.emplace(                                                                                \
        WindowUnavailable("cannot open a window: SDL2's library is too old, it has no %s", "SDL_" #name)); \
    return loaded;                                                                                         \
  }
  KNOOPSPEL_SDL_VIDEO_FUNCTIONS(KNOOPSPEL_SDL_LOOK_UP)
  KNOOPSPEL_SDL_LOOK_UP(GetWindowWMInfo)
#undef KNOOPSPEL_SDL_LOOK_UP
  f.GetWindowSizeInPixels =
      reinterpret_cast<decltype(f.GetWindowSizeInPixels)>(dlsym(library, "SDL_GetWindowSizeInPixels"));
  return loaded;
}

void (*DisplayGone)() = nullptr;

// Xlib's handler for a lost connection; Xlib ends the program should it
// return.
int OnLostConnection(void* /*display*/) {
  DisplayGone();
  _exit(1);
}

// Xlib's handler for a request the server refused, where no handler of
// SDL's catches it. As a display goes, the server can take the window down
// before the connection (XWayland, with its window manager's frame); SDL's
// next request naming the window then fails. Xlib's own handler would print
// its report and end the program just the same.
int OnRefusedRequest(Display* /*display*/, XErrorEvent* error) {
  // SDL wakes its waiting loop with an event sent to the window on a second
  // connection, which never reads the server's answers. The wake-up for the
  // key that ends the program can reach the server after the window has
  // been closed on the first connection: the server takes the two in an
  // order of its own. The refusal is read only as SDL closes that
  // connection, and means nothing then.
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  if (DisplayGone != nullptr) DisplayGone();
  _exit(1);
}

void SetRefusedRequestHandler(void* xlib) {
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler")))
    setHandler(OnRefusedRequest);
}

}  // namespace

const SdlVideo& LoadSdlVideo() {
  static const Loaded loaded = Load();
  if (loaded.problem) throw *loaded.problem;
  return loaded.functions;
}

void OnDisplayGone(const SdlVideo& sdl, void (*gone)()) {
  const char* driver = sdl.GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL has loaded Xlib by now; it is only looked up, never loaded here.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  DisplayGone = gone;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
    setHandler(OnLostConnection);
  // In place of SDL's own, which would set back a display mode that the
  // window had changed (it never does: its full screen is the desktop's)
  // and then call Xlib's. SDL's handlers for the requests that it expects
  // may fail (around XShmAttach, OpenGL's context, the clipboard) are set
  // for the moment of the request and put back the one they found.
  SetRefusedRequestHandler(xlib);
  dlclose(xlib);
}

void BeforeSdlVideo(void (*gone)()) {
  if (std::getenv("DISPLAY") == nullptr) return;  // no X server to open
  // Loaded before SDL loads it, and kept loaded: SDL's X11 driver keeps the
  // handler it finds as it opens the display, and puts it back as it
  // closes its connections, which is when their last refusals are read.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (xlib == nullptr) return;
  DisplayGone = gone;
  SetRefusedRequestHandler(xlib);
}

namespace {

// What SDL knows of the window system under `window`; `subsystem` 0 when
// it will not say.
SDL_SysWMinfo WindowSystemOf(const SdlVideo& sdl, SDL_Window* window) {
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE) info.subsystem = SDL_SYSWM_UNKNOWN;
  return info;
}

// A function of a library SDL has loaded by now; never loads one.
void* LoadedFunction(const char* library, const char* name) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* function = dlsym(handle, name);
  dlclose(handle);  // SDL keeps its own reference
  return function;
}

}  // namespace

bool WaylandConnectionLost(const SdlVideo& sdl, SDL_Window* window) {
  const SDL_SysWMinfo info = WindowSystemOf(sdl, window);
  if (info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr) return false;
  using GetError = int (*)(wl_display*);
  const auto getError = reinterpret_cast<GetError>(LoadedFunction("libwayland-client.so.0", "wl_display_get_error"));
  return getError != nullptr && getError(info.info.wl.display) != 0;
}

WaylandWindow WaylandWindowOf(const SdlVideo& sdl, SDL_Window* window) {
  const SDL_SysWMinfo info = WindowSystemOf(sdl, window);
  if (info.subsystem != SDL_SYSWM_WAYLAND) return {};
  return WaylandWindow{info.info.wl.display, info.info.wl.surface};
}

int ScaleOfGdkScale(const char* value) {
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long scale = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && scale >= 1 && scale <= 8 ? static_cast<int>(scale) : 0;
}

int ScaleOfResources(const char* resources) {
  if (resources == nullptr) return 0;
  // Lines of "name:\tvalue"; the one named Xft.dpi, at a line's start.
  for (const char* line = resources; *line != '\0';) {
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
      char* end = nullptr;
      const double dpi = std::strtod(line + 8, &end);
      if (end == line + 8 || dpi <= 0) return 0;
      return std::max(1, std::min(8, static_cast<int>(std::lround(dpi / 96))));
    }
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return 0;
}

int X11DesktopScale(const SdlVideo& sdl, SDL_Window* window) {
  if (const int scale = ScaleOfGdkScale(std::getenv("GDK_SCALE"))) return scale;
  const SDL_SysWMinfo info = WindowSystemOf(sdl, window);
  if (info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) return 1;
  using ResourceString = char* (*)(Display*);
  const auto resources = reinterpret_cast<ResourceString>(LoadedFunction("libX11.so.6", "XResourceManagerString"));
  if (resources == nullptr) return 1;
  return std::max(1, ScaleOfResources(resources(info.info.x11.display)));
}

}  // namespace knoopspel
