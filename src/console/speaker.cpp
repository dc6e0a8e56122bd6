#include "console/speaker.h"

#include "console/sdl_speaker.h"
#include "console/silent_speaker.h"

namespace knoopspel {

std::unique_ptr<Speaker> OpenSpeaker(bool silent) {
  if (!silent) {
    if (auto speaker = SdlSpeaker::Open()) return speaker;
    // SDL's dummy driver plays nothing but keeps the device's timing.
    if (auto speaker = SdlSpeaker::Open("dummy")) return speaker;
  }
  return std::make_unique<SilentSpeaker>();
}

}  // namespace knoopspel
