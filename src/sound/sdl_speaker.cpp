#include "sound/sdl_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace knoopspel {

namespace {

// ALSA and PulseAudio report on stderr while a device is looked for, which
// would land on the game's screen, so fd 2 goes to /dev/null meanwhile. The
// saved descriptor is the process's, not the opening thread's: an open that
// never returns must not keep standard error muted after the program ends.
std::mutex StderrMutex;
int SavedStderr = -1;  // fd 2 as it was, while fd 2 is /dev/null

void MuteStderr() {
  std::lock_guard lock(StderrMutex);
  if (SavedStderr >= 0) return;
  std::fflush(stderr);
  SavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (SavedStderr < 0) return;
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) {
    close(SavedStderr);
    SavedStderr = -1;
    return;
  }
  dup2(null, STDERR_FILENO);
  close(null);
}

class StderrMuted {
 public:
  StderrMuted() { MuteStderr(); }
  ~StderrMuted() { SdlSpeaker::RestoreStderr(); }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;
};

}  // namespace

void SdlSpeaker::RestoreStderr() {
  std::lock_guard lock(StderrMutex);
  if (SavedStderr < 0) return;
  std::fflush(stderr);
  dup2(SavedStderr, STDERR_FILENO);
  close(SavedStderr);
  SavedStderr = -1;
}

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings) {
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(sdl, std::move(settings)));
  if (!speaker->Start()) return nullptr;
  return speaker;
}

void SdlSpeaker::ReleaseThreadState(const SdlAudioLibrary& sdl) { sdl.TLSCleanup(); }

SdlSpeaker::SdlSpeaker(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings)
    : sdl_(sdl), settings_(std::move(settings)) {}

bool SdlSpeaker::Start() {
  // Without this SDL takes over SIGINT and SIGTERM, and the game's own
  // handlers never see them.
  sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* driver = settings_.driver;
  if (driver) sdl_.SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  {
    StderrMuted muted;
    audioStarted_ = sdl_.InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted_) {
      SDL_AudioSpec wanted{};
      wanted.freq = Synthesiser::SampleRate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = BufferSamples;
      wanted.callback = FillBuffer;
      wanted.userdata = this;
      // No changes allowed: SDL converts if the device wants another format.
      device_ = sdl_.OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
  }
  if (driver) sdl_.ResetHint(SDL_HINT_AUDIODRIVER);
  if (device_ == 0) return false;
  sdl_.PauseAudioDevice(device_, 0);
  return true;
}

SdlSpeaker::~SdlSpeaker() {
  // Tones still queued are dropped, and a Push waiting for a place returns.
  queue_.Close();
  if (device_ != 0) sdl_.CloseAudioDevice(device_);
  if (audioStarted_) sdl_.QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::Tone(double frequency, double ticks) { queue_.Push({frequency, ticks}); }

void SdlSpeaker::Drain() {
  queue_.WaitUntilEmpty();
  // The last samples are in the buffer being filled now. Two buffers more
  // and the device has taken that one and played on past it. A device that
  // stops taking buffers is not waited for long.
  std::unique_lock lock(buffersMutex_);
  std::uint64_t played = buffersFilled_ + TailBuffers;
  bufferFilled_.wait_for(lock, std::chrono::seconds(1), [&] { return buffersFilled_ >= played; });
}

std::string SdlSpeaker::DriverName() const {
  const char* name = sdl_.GetCurrentAudioDriver();
  return name ? name : "";
}

void SdlSpeaker::FillBuffer(void* speaker, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SdlSpeaker*>(speaker);
  std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
  self.synthesiser_.Render(out);
  if (self.settings_.watchBuffer) self.settings_.watchBuffer(out);
  {
    std::lock_guard lock(self.buffersMutex_);
    ++self.buffersFilled_;
  }
  self.bufferFilled_.notify_all();
}

}  // namespace knoopspel
