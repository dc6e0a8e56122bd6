// The real program and its sound device: SDL is loaded only for sound, and
// a device whose opening never returns does not hold the program up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pty_terminal.h"
#include "session_checks.h"
#include "support/sound_recording.h"

namespace knoopspel::e2e {
namespace {

using namespace std::chrono_literals;

Launch Program(std::vector<std::string> arguments, std::map<std::string, std::string> sound = {}) {
  Launch launch;
  launch.binary = ProgramBinary();
  launch.arguments = std::move(arguments);
  launch.environment.merge(sound);
  launch.captureStderr = true;
  return launch;
}

bool MapsSdl(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("libSDL2") != std::string::npos) return true;
  return false;
}

// Whether SDL's audio thread (SDL names it "SDLAudioP" and the device's
// number) runs in the process: it does while the sound device is open.
bool RunsSdlAudio(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("SDLAudioP")) return true;
  }
  return false;
}

// A named pipe that nobody reads: SDL's disk driver, told to write into it,
// waits in its open for ever, like a sound server that stopped answering.
class UnreadFifo {
 public:
  UnreadFifo() : path_(std::filesystem::temp_directory_path() / ("knoopspel-fifo-" + std::to_string(getpid()))) {
    std::filesystem::remove(path_);
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + path_.string());
  }
  ~UnreadFifo() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads a named pipe, as a sound server takes what the device plays, until
// the writer closes it.
class FifoReader {
 public:
  explicit FifoReader(std::filesystem::path path) : path_(std::move(path)), thread_([this] { Read(); }) {}
  ~FifoReader() {
    stopping_ = true;
    // A reader still waiting for its writer is let go.
    const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
    thread_.join();
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool WriterClosed() const { return writerClosed_; }
  std::size_t BytesRead() const { return bytesRead_; }

 private:
  void Read() {
    const int reader = open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // waits for a writer
    if (reader < 0) return;
    char buffer[4096];
    ssize_t got = 0;
    while (!stopping_ && (got = read(reader, buffer, sizeof buffer)) > 0) bytesRead_ += std::size_t(got);
    close(reader);
    writerClosed_ = got == 0;
  }

  std::filesystem::path path_;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> writerClosed_ = false;
  std::atomic<std::size_t> bytesRead_ = 0;
  std::thread thread_;
};

const std::string F1 = "\x1bOP";

// The device opens and plays; once it has closed after its rest the sound
// server stops answering, and opening it again never returns. F1 reveals the
// word with five tones and adds fifty seconds with a click each, more than
// the queue's 32 places; yet the game goes on and ends.
TEST(SoundDevice, AReopeningThatHangsLeavesTheGameAndTheExitWorking) {
  UnreadFifo fifo;
  std::optional<FifoReader> server(std::in_place, fifo.Path());
  PtyTerminal terminal(Program({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", fifo.Path().string()}}));
  GoTo(terminal, " ", AtMenu);
  terminal.Send("x");  // a beep, heard
  // The rest is 2 s of the device's own samples; the device's file ends with it.
  ASSERT_TRUE(terminal.WaitUntil([&] { return server->WriterClosed(); }, 4 * Patience))
      << "the sound device stayed open at the menu";
  EXPECT_GT(server->BytesRead(), 0U);
  server.reset();
  WAIT_FOR(terminal, !RunsSdlAudio(terminal.Pid()));

  terminal.Send("1");
  const auto atPair = [&](long long pair) {
    return NumberAt(terminal, CounterRow, PairNumberColumn) == pair && ShowsAnswerField(terminal);
  };
  WAIT_FOR(terminal, atPair(1));
  const std::optional<long long> started = ShownTime(terminal);
  ASSERT_TRUE(started.has_value()) << terminal.ScreenText();
  SETTLE(terminal);
  terminal.Send(F1);
  // Fifty seconds are added, one a tenth of a second; a busy machine takes
  // longer.
  ASSERT_TRUE(terminal.WaitUntil([&] { return atPair(2); }, 3 * Patience)) << terminal.ScreenText();
  EXPECT_GE(ShownTime(terminal), *started + 50);
  SETTLE(terminal);
  const int column = terminal.CursorColumn();
  terminal.Send("A");
  WAIT_FOR(terminal, terminal.Text(FieldRow, column, 1) == "A" && terminal.CursorColumn() == column + 1);
  EXPECT_FALSE(RunsSdlAudio(terminal.Pid())) << "the device opened with nobody reading";

  SETTLE(terminal);
  terminal.Send("\x1b");
  WAIT_FOR(terminal, AtMenu(terminal));
  SETTLE(terminal);
  terminal.Send("9");
  const std::optional<int> status = terminal.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0");
  ExpectTerminalRestored(terminal);
  EXPECT_EQ(terminal.StderrText(), "");
}

TEST(SoundDevice, AHangingOpenLeavesKeysTheClockAndSigtermWorking) {
  UnreadFifo fifo;
  PtyTerminal terminal(Program({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", fifo.Path().string()}}));
  GoTo(terminal, " ", AtMenu);
  terminal.Send("x");  // a beep: the first tone, which may wait a second for the device
  SETTLE(terminal);
  terminal.Send("1");
  WAIT_FOR(terminal, ShowsAnswerField(terminal));

  // The clock goes on, clicking each second, and keys are answered.
  const std::optional<long long> started = ShownTime(terminal);
  ASSERT_TRUE(started.has_value()) << terminal.ScreenText();
  WAIT_FOR(terminal, ShownTime(terminal) >= *started + 2);
  const int column = terminal.CursorColumn();
  terminal.Send("A");
  WAIT_FOR(terminal, terminal.Text(17, column, 1) == "A" && terminal.CursorColumn() == column + 1);
  SETTLE(terminal);

  terminal.Signal(SIGTERM);
  const std::optional<int> status = terminal.WaitForExit(2000ms);
  ASSERT_TRUE(status.has_value()) << "still running\n" << terminal.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "killed by signal " + std::to_string(SIGTERM));
  ExpectTerminalRestored(terminal);
  EXPECT_EQ(terminal.StderrText(), "");
}

TEST(SoundDevice, SdlIsLoadedOnlyForSound) {
  {
    PtyTerminal silent(Program({"--silent"}));
    GoTo(silent, " ", AtMenu);
    silent.Send("x");
    SETTLE(silent);
    EXPECT_FALSE(MapsSdl(silent.Pid())) << "a --silent run loaded SDL";
  }
  const testing::TemporaryFile recording("knoopspel-loaded");
  PtyTerminal sounding(Program({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", recording.Path().string()}}));
  GoTo(sounding, " ", AtMenu);
  sounding.Send("x");
  SETTLE(sounding);
  EXPECT_TRUE(MapsSdl(sounding.Pid())) << "the sound device was opened without SDL";
  // At the menu the device closes once it has rested, and the next beep
  // opens it again: the recording, begun afresh at that open, holds it. The
  // rest is 2 s of the device's own samples, which a busy machine plays
  // slower than the wall clock runs.
  ASSERT_TRUE(sounding.WaitUntil([&] { return !RunsSdlAudio(sounding.Pid()); }, 4 * Patience))
      << "the sound device stayed open at the menu";
  sounding.Send("x");
  ASSERT_TRUE(sounding.WaitUntil([&] { return RunsSdlAudio(sounding.Pid()); }, Patience))
      << "the beep did not open the sound device again";
  SETTLE(sounding);
  sounding.Send("9");
  const std::optional<int> status = sounding.WaitForExit(Patience);
  ASSERT_TRUE(status.has_value()) << sounding.ScreenText();
  EXPECT_EQ(DescribeStatus(*status), "exited with 0") << sounding.StderrText();
  EXPECT_NEAR(testing::FindSound(testing::ReadRecording(recording.Path())).frequency, 100, 1);
}

}  // namespace
}  // namespace knoopspel::e2e
