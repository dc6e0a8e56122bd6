#pragma once
// Reading back what SDL's disk driver recorded: signed 16-bit mono samples
// at the synthesiser's rate.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace knoopspel::testing {

inline constexpr int RecordingRate = 44100;

std::vector<std::int16_t> ReadRecording(const std::filesystem::path& file);

// The sounding stretch of a recording: first to last non-zero sample, and
// its frequency from the sign changes in it.
struct Sound {
  std::size_t start = 0, end = 0;
  double frequency = 0;
  double Seconds() const { return double(end - start) / RecordingRate; }
};
Sound FindSound(const std::vector<std::int16_t>& samples);
// Each stretch of sound between silences: a run of non-zero samples (the
// square wave never passes through zero).
std::vector<Sound> FindSounds(const std::vector<std::int16_t>& samples);

// A file in the temporary folder, named for this process, removed at the end.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& stem);
  ~TemporaryFile();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace knoopspel::testing
