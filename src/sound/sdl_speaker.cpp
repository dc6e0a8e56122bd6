#include "sound/sdl_speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "console/console.h"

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

// What the speaker and a thread reopening its device share.
struct SdlSpeaker::DeviceState {
  std::mutex mutex;
  std::condition_variable changed;  // a tone to play, a reopening returned, the speaker going
  bool stopping = false;
  bool reopening = false;                 // a reopening has not returned
  std::optional<std::uint32_t> reopened;  // what a returned reopening opened (0: none), not yet taken
};

std::unique_ptr<SdlSpeaker> SdlSpeaker::Open(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings) {
  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker(sdl, std::move(settings)));
  if (!speaker->Start()) return nullptr;
  return speaker;
}

void SdlSpeaker::ReleaseThreadState(const SdlAudioLibrary& sdl) { sdl.TLSCleanup(); }

SdlSpeaker::SdlSpeaker(const SdlAudioLibrary& sdl, SdlSpeakerSettings settings)
    : sdl_(sdl), settings_(std::move(settings)), state_(std::make_shared<DeviceState>()) {}

bool SdlSpeaker::Start() {
  // Without this SDL takes over SIGINT and SIGTERM, and the game's own
  // handlers never see them.
  sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* driver = settings_.driver;
  if (driver) sdl_.SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  {
    StderrMuted muted;
    audioStarted_ = sdl_.InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (audioStarted_) device_ = OpenPaused(sdl_, WantedSpec());
  if (driver) sdl_.ResetHint(SDL_HINT_AUDIODRIVER);
  if (device_ == 0) return false;
  sdl_.PauseAudioDevice(device_, 0);
  keeper_ = std::thread(&SdlSpeaker::KeepDevice, this);
  return true;
}

SDL_AudioSpec SdlSpeaker::WantedSpec() {
  SDL_AudioSpec wanted{};
  wanted.freq = Synthesiser::SampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = BufferSamples;
  wanted.callback = FillBuffer;
  wanted.userdata = this;
  return wanted;
}

std::uint32_t SdlSpeaker::OpenPaused(const SdlAudioLibrary& sdl, const SDL_AudioSpec& wanted) {
  StderrMuted muted;
  // No changes allowed: SDL converts if the device wants another format.
  return sdl.OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
}

void SdlSpeaker::Reopen(const SdlAudioLibrary& sdl, const SDL_AudioSpec& wanted,
                        const std::shared_ptr<DeviceState>& state) {
  const std::uint32_t device = OpenPaused(sdl, wanted);
  std::unique_lock lock(state->mutex);
  state->reopening = false;
  if (!state->stopping) {
    state->reopened = device;
    state->changed.notify_all();
    lock.unlock();
    sdl.TLSCleanup();
    return;
  }
  lock.unlock();
  // The speaker is gone. Its device never started, so the callback, whose
  // userdata it was, never ran; and SDL's audio, left running for this
  // open, ends here.
  if (device != 0) sdl.CloseAudioDevice(device);
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  sdl.TLSCleanup();
}

SdlSpeaker::~SdlSpeaker() {
  // Tones still queued are dropped, and a Push waiting for a place returns.
  queue_.Close();
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  if (keeper_.joinable()) keeper_.join();
  std::unique_lock lock(state_->mutex);
  if (state_->reopening) {
    lock.unlock();
    // The hanging open may have standard error muted.
    RestoreStderr();
    return;
  }
  const std::uint32_t reopened = state_->reopened.value_or(0);
  lock.unlock();
  if (device_ != 0) sdl_.CloseAudioDevice(device_);
  if (reopened != 0) sdl_.CloseAudioDevice(reopened);
  if (audioStarted_) sdl_.QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::KeepDevice() {
  DeviceState& state = *state_;
  std::unique_lock lock(state.mutex);
  while (!state.stopping) {
    if (device_ != 0) {
      std::chrono::nanoseconds left = RestLeft();
      if (left > std::chrono::nanoseconds::zero()) {
        state.changed.wait_for(lock, left, [&] { return state.stopping; });
        continue;
      }
      // Tone waits for this a moment: SDL ends its thread here.
      sdl_.CloseAudioDevice(device_);
      device_ = 0;
      std::lock_guard buffers(buffersMutex_);
      closing_ = false;
      continue;
    }
    state.changed.wait(lock, [&] { return state.stopping || state.reopened || queue_.Size() > 0; });
    if (state.stopping) break;
    if (state.reopened) {
      TakeReopenedDevice();
      if (device_ != 0) continue;
      // No device opened: what is queued passes unheard, and the next tone
      // tries again.
      lock.unlock();
      PlaySilently();
      lock.lock();
      continue;
    }
    if (!state.reopening) {
      // Tones go on being queued while the device opens.
      state.reopening = true;
      std::thread(Reopen, sdl_, WantedSpec(), state_).detach();
      state.changed.wait_for(lock, settings_.reopeningPatience, [&] { return state.stopping || state.reopened; });
      continue;
    }
    // The device takes too long to open: a tone passes unheard meanwhile.
    lock.unlock();
    PassOneTone();
    lock.lock();
  }
  lock.unlock();
  sdl_.TLSCleanup();
}

void SdlSpeaker::TakeReopenedDevice() {
  device_ = *state_->reopened;
  state_->reopened.reset();
  if (device_ == 0) return;
  {
    // The rest begins now.
    std::lock_guard buffers(buffersMutex_);
    silentSamples_ = 0;
  }
  sdl_.PauseAudioDevice(device_, 0);
}

std::chrono::nanoseconds SdlSpeaker::RestLeft() {
  const std::int64_t rest = std::int64_t(settings_.restAfter.count()) * Synthesiser::SampleRate / 1000;
  std::lock_guard lock(buffersMutex_);
  // A queued tone has not played out; the rest begins after it.
  std::int64_t left = queue_.Size() > 0 ? rest : rest - silentSamples_;
  if (left <= 0) {
    closing_ = true;
    return std::chrono::nanoseconds::zero();
  }
  left = std::max<std::int64_t>(left, BufferSamples);
  return std::chrono::nanoseconds(left * 1'000'000'000 / Synthesiser::SampleRate);
}

void SdlSpeaker::PlaySilently() {
  while (PassOneTone()) {
  }
}

bool SdlSpeaker::PassOneTone() {
  std::optional<QueuedTone> tone = queue_.TryTake();
  if (!tone) return false;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(tone->ticks / ticks::PerSecond));
  if (queue_.WaitClosedUntil(end)) return false;
  queue_.Finish();
  return true;
}

void SdlSpeaker::Tone(double frequency, double ticks) {
  queue_.Push({frequency, ticks});
  std::lock_guard lock(state_->mutex);
  if (device_ == 0) state_->changed.notify_one();
}

void SdlSpeaker::Drain() {
  queue_.WaitUntilEmpty();
  // The last samples went out in the buffer that ended the tone; a few
  // buffers more and the device has played on past it. A device that stops
  // taking buffers is not waited for long; a closed one has played out.
  std::unique_lock lock(buffersMutex_);
  bufferFilled_.wait_for(lock, std::chrono::seconds(1),
                         [&] { return silentSamples_ >= std::int64_t{TailBuffers} * BufferSamples; });
}

std::string SdlSpeaker::DriverName() const {
  const char* name = sdl_.GetCurrentAudioDriver();
  return name ? name : "";
}

void SdlSpeaker::FillBuffer(void* speaker, std::uint8_t* stream, int length) {
  auto& self = *static_cast<SdlSpeaker*>(speaker);
  std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
  {
    std::lock_guard lock(self.buffersMutex_);
    std::size_t sounding = 0;
    if (self.closing_)
      std::fill(out.begin(), out.end(), std::int16_t{0});
    else
      sounding = self.synthesiser_.Render(out);
    if (sounding > 0)
      self.silentSamples_ = std::int64_t(out.size() - sounding);
    else
      self.silentSamples_ += std::int64_t(out.size());
    if (self.settings_.watchBuffer) self.settings_.watchBuffer(out);
  }
  self.bufferFilled_.notify_all();
}

}  // namespace knoopspel
