#include "sound/open_speaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/console.h"

namespace knoopspel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What a test's opener and its device share; outlives the test if the
// opening thread does.
struct Device {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;  // the open may return
  std::vector<double> frequencies;
  int drains = 0;
  std::atomic<bool> closed = false;

  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::vector<double> Frequencies() {
    std::lock_guard lock(mutex);
    return frequencies;
  }
};

// A device that takes each tone at once and notes it.
class RecordingSpeaker : public Speaker {
 public:
  explicit RecordingSpeaker(std::shared_ptr<Device> device) : device_(std::move(device)) {}
  ~RecordingSpeaker() override { device_->closed = true; }
  void Tone(double frequency, double) override {
    std::lock_guard lock(device_->mutex);
    device_->frequencies.push_back(frequency);
  }
  void Drain() override {
    std::lock_guard lock(device_->mutex);
    ++device_->drains;
  }

 private:
  std::shared_ptr<Device> device_;
};

// An opener that returns the recording device once the test releases it.
SpeakerOpener OpenWhenReleased(std::shared_ptr<Device> device) {
  return [device]() -> std::unique_ptr<Speaker> {
    std::unique_lock lock(device->mutex);
    device->changed.wait(lock, [&] { return device->released; });
    return std::make_unique<RecordingSpeaker>(device);
  };
}

template <typename Condition>
bool Eventually(Condition done) {
  auto giveUp = Clock::now() + 2s;
  while (!done()) {
    if (Clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(OpenInBackground, TonesGoToTheDeviceOnceItIsOpen) {
  auto device = std::make_shared<Device>();
  device->Release();
  std::unique_ptr<Speaker> speaker = OpenInBackground(OpenWhenReleased(device));
  speaker->Tone(100, 1);
  speaker->Tone(200, 1);
  speaker->Drain();
  EXPECT_EQ(device->Frequencies(), (std::vector<double>{100, 200}));
  EXPECT_EQ(device->drains, 1);
  speaker.reset();
  EXPECT_TRUE(device->closed);
}

TEST(OpenInBackground, TheFirstToneWaitsForASlowOpenWithinThePatience) {
  auto device = std::make_shared<Device>();
  std::unique_ptr<Speaker> speaker = OpenInBackground(OpenWhenReleased(device), 2s);
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    device->Release();
  });
  speaker->Tone(100, 1);
  releaser.join();
  EXPECT_EQ(device->Frequencies(), (std::vector<double>{100}));
}

// An open that hangs: the first tone gives up on it after the patience, and
// a silent stand-in keeps the queue's timing, 32 places and all.
TEST(OpenInBackground, AHangingOpenIsStoodInForWithTheQueuesTiming) {
  auto device = std::make_shared<Device>();
  Clock::time_point start = Clock::now();
  std::unique_ptr<Speaker> speaker = OpenInBackground(OpenWhenReleased(device), 200ms);
  const double firstTone = 1000 / ticks::PerSecond;  // ms
  std::vector<double> returnedAt;
  for (int i = 0; i < 33; ++i) {
    speaker->Tone(440, i == 0 ? 1 : 0.05);
    returnedAt.push_back(Milliseconds(Clock::now() - start));
  }
  EXPECT_GE(returnedAt[0], 200);
  EXPECT_LT(returnedAt[0], 1000);
  EXPECT_LT(returnedAt[31] - returnedAt[0], firstTone / 2);    // places free for 32 tones
  EXPECT_GE(returnedAt[32] - returnedAt[0], firstTone * 0.9);  // the 33rd waited for the first
  speaker->Drain();
  EXPECT_GE(Milliseconds(Clock::now() - start), returnedAt[0] + firstTone + 31 * 0.05 * firstTone - 5);
  EXPECT_TRUE(device->Frequencies().empty());
}

// The open finishes late: the device takes over once the stand-in has
// played what it holds, and never gets what the stand-in played.
TEST(OpenInBackground, ALateOpenIsUsedFromThenOn) {
  auto device = std::make_shared<Device>();
  std::unique_ptr<Speaker> speaker = OpenInBackground(OpenWhenReleased(device), 50ms);
  speaker->Tone(100, 2);  // stood in for: 110 ms
  device->Release();
  speaker->Tone(200, 1);  // the stand-in is still playing: queued behind the first
  speaker->Drain();
  EXPECT_TRUE(device->Frequencies().empty());
  speaker->Tone(300, 1);
  speaker->Tone(400, 1);
  EXPECT_EQ(device->Frequencies(), (std::vector<double>{300, 400}));
}

TEST(OpenInBackground, NothingWaitsForAHangingOpen) {
  auto device = std::make_shared<Device>();
  // Released in the end, so that a speaker that does wait fails the test
  // instead of hanging it.
  std::thread releaser([device] {
    std::this_thread::sleep_for(1s);
    device->Release();
  });
  Clock::time_point start = Clock::now();
  {
    std::unique_ptr<Speaker> speaker = OpenInBackground(OpenWhenReleased(device), 5s);
    speaker->Drain();  // no tone yet: nothing to wait for
  }
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_FALSE(device->closed);
  releaser.join();
  // The open that finishes after all is closed by the thread that made it.
  EXPECT_TRUE(Eventually([&] { return device->closed.load(); }));
}

TEST(OpenInBackground, AFailedOpenIsSilence) {
  const SpeakerOpener openers[] = {
      [] { return std::unique_ptr<Speaker>(); },
      []() -> std::unique_ptr<Speaker> { throw std::runtime_error("no sound server"); },
  };
  for (const SpeakerOpener& open : openers) {
    std::unique_ptr<Speaker> speaker = OpenInBackground(open);
    Clock::time_point start = Clock::now();
    speaker->Tone(100, 1);
    speaker->Drain();
    EXPECT_GE(Milliseconds(Clock::now() - start), 1000 / ticks::PerSecond - 1);
  }
}

}  // namespace
}  // namespace knoopspel
