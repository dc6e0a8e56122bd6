/*
 * Loads raw 16-bit samples and finds the stretches of sound in them, taking zero samples as
 * silence. FindSound and FindSounds differ in how they choose the stretch, and both leave the
 * frequency to Measured.
 */
#include "support/sound_recording.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace knoopspel::testing {

std::vector<std::int16_t> ReadRecording(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // An odd last byte is left out, and a file that cannot be opened gives no samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

namespace {

// The sound from `start` to `end`, its frequency from the sign changes in it.
Sound Measured(const std::vector<std::int16_t>& s, std::size_t start, std::size_t end) {
  Sound sound{start, end};
  std::vector<std::size_t> changes;
  for (std::size_t i = start + 1; i < end; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) changes.push_back(i);
  // Sign changes lie half a period apart. Changes at 50, 100 and 150 make one period of 100
  // samples, so 441 Hz; with fewer than two the frequency stays 0.
  if (changes.size() >= 2)
    sound.frequency =
        static_cast<double>(changes.size() - 1) / 2.0 * RecordingRate / double(changes.back() - changes.front());
  return sound;
}

}  // namespace

// Silences inside the stretch count as part of it. A silent recording gives an empty stretch at
// its end.
Sound FindSound(const std::vector<std::int16_t>& s) {
  std::size_t start = 0;
  while (start < s.size() && s[start] == 0) ++start;
  std::size_t end = s.size();
  while (end > start && s[end - 1] == 0) --end;
  return Measured(s, start, end);
}

std::vector<Sound> FindSounds(const std::vector<std::int16_t>& s) {
  std::vector<Sound> sounds;
  for (std::size_t start = 0; start < s.size();) {
    if (s[start] == 0) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < s.size() && s[end] != 0) ++end;
    sounds.push_back(Measured(s, start, end));
    start = end;
  }
  return sounds;
}

TemporaryFile::TemporaryFile(const std::string& stem)
    : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".raw")) {}

TemporaryFile::~TemporaryFile() { std::filesystem::remove(path_); }

}  // namespace knoopspel::testing
