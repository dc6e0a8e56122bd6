#pragma once
#include <chrono>
#include <memory>

#include "console/speaker.h"
#include "sound/sdl_audio_library.h"

namespace knoopspel {

// The speaker for a real console: real sound where a device opens, otherwise
// (or when silent) a speaker that keeps the queue's timing without sound.
// The device is looked for in the background, so that start-up does not
// wait for it (nor load SDL).
std::unique_ptr<Speaker> OpenSpeaker(bool silent);

// Looks for the device now, on the calling thread: SDL's audio, else its
// dummy driver, else silence. The first form loads the system's SDL.
std::unique_ptr<Speaker> OpenSoundDevice();
std::unique_ptr<Speaker> OpenSoundDevice(const SdlAudioLibrary* sdl);

// How long after the open began the first tone may wait for it.
inline constexpr std::chrono::milliseconds OpeningPatience{1000};

// A speaker whose device `open` opens on a thread of its own. Tones wait for
// the open only until `patience` has passed since it began; a device that
// is not there by then is stood in for by a silent speaker with the same
// timing, and taken into use once the open finishes and the stand-in has
// played what it holds. An open that never returns is left behind: nothing
// waits for it, not even the destructor. `open` may return nullptr for no
// device.
std::unique_ptr<Speaker> OpenInBackground(SpeakerOpener open, std::chrono::milliseconds patience = OpeningPatience);

}  // namespace knoopspel
