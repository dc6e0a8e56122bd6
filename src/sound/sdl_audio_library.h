#pragma once
// SDL's audio, reached through the shared library loaded at run time. The
// program does not link SDL: most runs never play a note through it (the
// title screen, --version, --silent), and loading SDL with its tree of
// sound, display and bus libraries costs more than the rest of start-up.
// The library is loaded by the thread that opens the sound device, and only
// the few functions the speaker calls are looked up.
#include <SDL.h>

#include <memory>

namespace knoopspel {

struct SdlAudioLibrary {
  // The name the runtime package installs the library under.
  static constexpr const char* SystemName = "libSDL2-2.0.so.0";

  // The system's SDL, loaded on the first call; nullptr when it is missing
  // or lacks a function. Safe to call from any thread; later calls return
  // the same table.
  static const SdlAudioLibrary* System();
  // Loads the named library; nullptr when it cannot be loaded or lacks a
  // function. A loaded library stays loaded until the process ends: SDL's
  // threads may outlive any table.
  static std::unique_ptr<SdlAudioLibrary> Load(const char* name);

  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
  decltype(&SDL_ResetHint) ResetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

}  // namespace knoopspel
