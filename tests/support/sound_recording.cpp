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
  std::vector<std::int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

Sound FindSound(const std::vector<std::int16_t>& s) {
  Sound sound;
  while (sound.start < s.size() && s[sound.start] == 0) ++sound.start;
  sound.end = s.size();
  while (sound.end > sound.start && s[sound.end - 1] == 0) --sound.end;
  std::vector<std::size_t> changes;
  for (std::size_t i = sound.start + 1; i < sound.end; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) changes.push_back(i);
  if (changes.size() >= 2)
    sound.frequency =
        static_cast<double>(changes.size() - 1) / 2.0 * RecordingRate / double(changes.back() - changes.front());
  return sound;
}

TemporaryFile::TemporaryFile(const std::string& stem)
    : path_(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".raw")) {}

TemporaryFile::~TemporaryFile() { std::filesystem::remove(path_); }

}  // namespace knoopspel::testing
