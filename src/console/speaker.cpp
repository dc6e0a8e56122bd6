#include "console/speaker.h"

#include "console/silent_speaker.h"

namespace knoopspel {

std::unique_ptr<Speaker> OpenSpeaker(bool /*silent*/) { return std::make_unique<SilentSpeaker>(); }

}  // namespace knoopspel
