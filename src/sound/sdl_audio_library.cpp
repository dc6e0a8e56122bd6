#include "sound/sdl_audio_library.h"

#include <dlfcn.h>

namespace knoopspel {

namespace {

// Looks up one function; false when the library lacks it.
template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace

std::unique_ptr<SdlAudioLibrary> SdlAudioLibrary::Load(const char* name) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto sdl = std::make_unique<SdlAudioLibrary>();
  bool complete =
      Find(library, "SDL_SetHint", sdl->SetHint) &&
      Find(library, "SDL_SetHintWithPriority", sdl->SetHintWithPriority) &&
      Find(library, "SDL_ResetHint", sdl->ResetHint) && Find(library, "SDL_InitSubSystem", sdl->InitSubSystem) &&
      Find(library, "SDL_QuitSubSystem", sdl->QuitSubSystem) && Find(library, "SDL_GetError", sdl->GetError) &&
      Find(library, "SDL_GetCurrentAudioDriver", sdl->GetCurrentAudioDriver) &&
      Find(library, "SDL_OpenAudioDevice", sdl->OpenAudioDevice) &&
      Find(library, "SDL_PauseAudioDevice", sdl->PauseAudioDevice) &&
      Find(library, "SDL_CloseAudioDevice", sdl->CloseAudioDevice) && Find(library, "SDL_TLSCleanup", sdl->TLSCleanup);
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  return sdl;
}

const SdlAudioLibrary* SdlAudioLibrary::System() {
  // Kept for the life of the process, like the library itself.
  static const SdlAudioLibrary* const system = Load(SystemName).release();
  return system;
}

}  // namespace knoopspel
