// The real program on a pseudo-terminal, with SDL's disk driver standing in
// for the sound card: a wrong key in the main menu must reach the "device"
// as the 100 Hz beep of two clock ticks.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"

namespace knoopspel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int SampleRate = 44100;

// Owns the child process and the master side of its terminal. Output piles up in output_ as the
// waiting methods read it, so a text that came in earlier is still found.
class ProgramOnPty {
 public:
  explicit ProgramOnPty(const std::filesystem::path& soundFile) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // Returns twice: 0 in the child, which goes on to become the program, and the child's id in
    // the test. A failed fork gives -1, which Started() reports.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", soundFile.c_str(), 1);
      execl(KNOOPSPEL_BINARY, "knoopspel", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffered output that the
      // child copied from the test process.
      _exit(127);
    }
  }
  ~ProgramOnPty() {
    // Once WaitForExit has reaped the child its id may belong to another process, so it must not
    // be signalled again. Otherwise the kill is followed by a wait, so that no zombie stays
    // behind.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool Started() const { return pid_ > 0; }

  // Reads the screen output until `text` has appeared, at most 10 seconds.
  bool WaitForText(const std::string& text) {
    auto giveUp = Clock::now() + 10s;
    while (output_.find(text) == std::string::npos) {
      // Short reads of 50 ms keep the time limit in force even when the program prints nothing.
      if (Clock::now() > giveUp || !ReadOutput(50)) return false;
    }
    return true;
  }

  void Send(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Waits for the program to end, reading its output meanwhile; the exit
  // status, or -1 when it has not ended within 10 seconds.
  int WaitForExit() {
    auto giveUp = Clock::now() + 10s;
    while (Clock::now() < giveUp) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // A death by signal is told apart in the manner of the shell: SIGKILL, number 9, gives
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // A program whose terminal buffer is full blocks in its write and would never end, so its
      // output is taken in while waiting.
      ReadOutput(20);
    }
    return -1;
  }

 private:
  // False once the terminal has closed.
  bool ReadOutput(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    // A timeout counts as still open: it only means that nothing was printed in this slice.
    if (poll(&ready, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, got);
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string output_;
};

// Reads the file as 16-bit samples in the machine's own byte order. An odd last byte is dropped,
// so 5 bytes give 2 samples, and a file that cannot be opened gives none.
std::vector<std::int16_t> ReadSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SoundSmoke, WrongMenuKeyBeepsAtOneHundredHertzForTwoTicks) {
  std::filesystem::path soundFile =
      std::filesystem::temp_directory_path() / ("knoopspel-smoke-" + std::to_string(getpid()) + ".raw");
  {
    ProgramOnPty program(soundFile);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForText("willekeurige toets"));
    std::this_thread::sleep_for(100ms);
    program.Send(" ");
    ASSERT_TRUE(program.WaitForText("Maak Uw keuze"));
    std::this_thread::sleep_for(100ms);
    program.Send("x");
    std::this_thread::sleep_for(100ms);
    // Sent about 100 ms after the wrong key, while the beep of some 110 ms may still be sounding,
    // so the length check below also shows that leaving the menu does not cut it short.
    program.Send("9");
    ASSERT_EQ(program.WaitForExit(), 0);
  }
  std::vector<std::int16_t> samples = ReadSamples(soundFile);
  std::filesystem::remove(soundFile);

  // Cuts the silence before and after the beep, leaving start at its first non-zero sample and end
  // just past its last.
  std::size_t start = 0, end = samples.size();
  while (start < end && samples[start] == 0) ++start;
  while (end > start && samples[end - 1] == 0) --end;
  std::vector<std::size_t> signChanges;
  for (std::size_t i = start + 1; i < end; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) signChanges.push_back(i);
  ASSERT_GE(signChanges.size(), 2u) << samples.size() << " samples recorded";
  // Neighbouring sign changes lie half a cycle apart, so n of them span n - 1 half cycles. At 100
  // Hz, 21 changes span 10 cycles in 4410 samples: 10 * 44100 / 4410 = 100.
  double frequency = (signChanges.size() - 1) / 2.0 * SampleRate / double(signChanges.back() - signChanges.front());
  double seconds = double(end - start) / SampleRate;

  EXPECT_NEAR(frequency, 100, 1);
  EXPECT_NEAR(seconds, 2 / ticks::PerSecond, 0.002);
}

}  // namespace
}  // namespace knoopspel
