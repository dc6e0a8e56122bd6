#pragma once
#include <memory>

#include "console/speaker.h"

namespace knoopspel {

// The speaker for a real console: real sound where a device opens, otherwise
// (or when silent) a speaker that keeps the queue's timing without sound.
// The device is looked for in the background, so that start-up does not
// wait for it; the first tone waits if need be.
std::unique_ptr<Speaker> OpenSpeaker(bool silent);

// Looks for the device now: SDL's audio, else its dummy driver, else silence.
std::unique_ptr<Speaker> OpenSoundDevice();

}  // namespace knoopspel
