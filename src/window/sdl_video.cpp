#include "window/sdl_video.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace knoopspel {

namespace {

constexpr const char* LibraryName = "libSDL2-2.0.so.0";

struct Loaded {
  SdlVideo functions;
  std::string problem;
  bool complete = false;
};

Loaded Load() {
  Loaded loaded;
  // Lazily bound: the window's first frame does not wait for every
  // function of SDL and of the libraries under it to be looked up.
  void* library = dlopen(LibraryName, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.problem = std::string("cannot load ") + LibraryName + (reason ? std::string(": ") + reason : "") +
                     " (install libsdl2-2.0-0)";
    return loaded;
  }
  SdlVideo& f = loaded.functions;
#define KNOOPSPEL_SDL_LOOK_UP(name)                                                    \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, "SDL_" #name));           \
  if (f.name == nullptr) {                                                             \
    loaded.problem = std::string(LibraryName) + " has no SDL_" #name " (SDL too old)"; \
    return loaded;                                                                     \
  }
  KNOOPSPEL_SDL_VIDEO_FUNCTIONS(KNOOPSPEL_SDL_LOOK_UP)
#undef KNOOPSPEL_SDL_LOOK_UP
  loaded.complete = true;
  return loaded;
}

void (*DisplayGone)() = nullptr;

// Xlib's handler for a lost connection; Xlib ends the program should it
// return.
int OnLostConnection(void* /*display*/) {
  DisplayGone();
  _exit(1);
}

}  // namespace

const SdlVideo* LoadSdlVideo(std::string& problem) {
  static const Loaded loaded = Load();
  if (!loaded.complete) {
    problem = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}

void OnDisplayGone(const SdlVideo& sdl, void (*gone)()) {
  const char* driver = sdl.GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL has loaded Xlib by now; it is only looked up, never loaded here.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) {
    DisplayGone = gone;
    setHandler(OnLostConnection);
  }
  dlclose(xlib);
}

}  // namespace knoopspel
