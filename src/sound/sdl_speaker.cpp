#include "sound/sdl_speaker.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace knoopspel {

namespace {

// ALSA and PulseAudio report on stderr while a device is looked for, which
// would land on the game's screen. Sends fd 2 to /dev/null while it lives.
class StderrMuted {
 public:
  StderrMuted() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = saved_ >= 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~StderrMuted() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open(const char* driver) {
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker);
  if (!speaker->Start(driver)) return nullptr;
  return speaker;
}

void SdlSpeaker::ReleaseThreadState() { SDL_TLSCleanup(); }

bool SdlSpeaker::Start(const char* driver) {
  // Without this SDL takes over SIGINT and SIGTERM, and the game's own
  // handlers never see them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  {
    StderrMuted muted;
    audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted_) {
      SDL_AudioSpec wanted{};
      wanted.freq = Synthesiser::SampleRate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = BufferSamples;
      wanted.callback = FillBuffer;
      wanted.userdata = this;
      // No changes allowed: SDL converts if the device wants another format.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
  }
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

SdlSpeaker::~SdlSpeaker() {
  queue_.Close();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::Tone(double frequency, double ticks) { queue_.Push({frequency, ticks}); }

void SdlSpeaker::Drain() {
  queue_.WaitUntilEmpty();
  // The last samples are in the buffer being filled now. Two buffers more
  // and the device has taken that one and played on past it.
  std::unique_lock lock(buffersMutex_);
  std::uint64_t played = buffersFilled_ + 3;
  bufferFilled_.wait_for(lock, std::chrono::seconds(1), [&] { return buffersFilled_ >= played; });
}

std::string SdlSpeaker::DriverName() const {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

void SdlSpeaker::FillBuffer(void* speaker, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SdlSpeaker*>(speaker);
  self.synthesiser_.Render({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
  {
    std::lock_guard lock(self.buffersMutex_);
    ++self.buffersFilled_;
  }
  self.bufferFilled_.notify_all();
}

}  // namespace knoopspel
