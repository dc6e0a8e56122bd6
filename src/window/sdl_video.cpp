#include "window/sdl_video.h"

#include <dlfcn.h>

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
  void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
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

}  // namespace

const SdlVideo* LoadSdlVideo(std::string& problem) {
  static const Loaded loaded = Load();
  if (!loaded.complete) {
    problem = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace knoopspel
