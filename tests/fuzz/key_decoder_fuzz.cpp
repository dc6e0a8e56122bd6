// Feeds arbitrary bytes, split and timed arbitrarily, through DecodeKey and
// KeyBuffer and aborts when a result breaks what the rest of the program
// relies on.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "terminal/key_decoder.h"

namespace {

using knoopspel::DecodedKey;
using knoopspel::DecoderTiming;
using knoopspel::Key;
using knoopspel::KeyBuffer;
using knoopspel::MaxSequenceBytes;
using Kind = DecodedKey::Kind;

constexpr char Esc = '\x1b';

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder invariant broken: %s\n", what);
  std::abort();
}

bool IsText(char c) { return c >= 0x20 && c <= 0x7e; }

bool IsWellFormedKey(Key key) {
  if (key.IsExtended()) return key.Code() != 0;
  if (!key.IsCharacter()) return false;
  // Any character but NUL; the three control characters that the terminal
  // keeps for itself never come as keys.
  const std::uint8_t code = key.Code();
  return code != 0 && code != 3 && code != 26 && code != 28 && code != 127;
}

void CheckResult(const DecodedKey& decoded) {
  Require(decoded.kind != Kind::NeedMore, "a buffer handed out NeedMore");
  Require(decoded.kind != Kind::Dropped, "a buffer handed out Dropped");
  if (decoded.kind == Kind::Key)
    Require(IsWellFormedKey(decoded.key), "malformed key");
  else
    Require(decoded.key.IsNone(), "a key on a result that is not a key");
}

double Later(const DecoderTiming& timing) { return std::max(timing.escapeDelay, timing.sequenceDelay); }

// With a zero delay a prefix is decided at once, so what it decides may differ
// from what the whole bytes make; the checks that compare the two need a wait.
bool Waits(const DecoderTiming& timing) { return std::min(timing.escapeDelay, timing.sequenceDelay) >= 1e-6; }

void CheckDecode(std::string_view bytes, double idle, std::size_t split, const DecoderTiming& timing) {
  const DecodedKey decoded = DecodeKey(bytes, idle, timing);
  if (decoded.kind == Kind::NeedMore) {
    Require(decoded.consumed == 0 && decoded.key.IsNone(), "NeedMore with bytes or a key");
  } else {
    Require(!bytes.empty(), "empty input decoded");
    Require(decoded.consumed > 0 && decoded.consumed <= bytes.size(), "consumed out of range");
    if (decoded.kind == Kind::Key)
      Require(IsWellFormedKey(decoded.key), "malformed key");
    else if (decoded.kind == Kind::Overlong)
      Require(bytes.size() > MaxSequenceBytes && decoded.kept + decoded.consumed <= bytes.size(),
              "a sequence cut short before it was long");
    else
      Require(decoded.key.IsNone(), "a key on a result that is not a key");
  }
  if (bytes.empty()) return;

  // An ESC on its own is never followed by the text of what came with it.
  if (decoded.key == knoopspel::keys::Escape) {
    Require(decoded.consumed == 1, "ESC key consumed more than the ESC");
    Require(bytes.size() == 1 || bytes[1] == Esc, "ESC reported while something else followed");
  }
  // A sequence that is dropped takes its text with it.
  if (decoded.kind == Kind::Dropped && bytes[0] == Esc && decoded.consumed < bytes.size())
    Require(!IsText(bytes[decoded.consumed]), "a dropped sequence left text behind");

  // Nothing waits once both delays have passed.
  Require(DecodeKey(bytes, Later(timing), timing).kind != Kind::NeedMore, "still waiting after both delays");

  // A result at idle 0 does not depend on the time, nor on the bytes after it.
  if (!Waits(timing)) return;
  // An overlong sequence is still open, so it counts as waiting here.
  auto decided = [](const DecodedKey& d) { return d.kind != Kind::NeedMore && d.kind != Kind::Overlong; };
  const DecodedKey atOnce = DecodeKey(bytes, 0, timing);
  if (decided(atOnce) && idle >= 0) Require(decoded == atOnce, "a decided result changed with time");
  const DecodedKey prefix = DecodeKey(bytes.substr(0, split % (bytes.size() + 1)), 0, timing);
  if (decided(prefix)) Require(prefix == atOnce, "later bytes changed a decided result");
}

// Every key the bytes make when they have all arrived and the delays passed.
std::vector<DecodedKey> DecodeAll(std::string_view bytes, const DecoderTiming& timing) {
  std::vector<DecodedKey> all;
  while (!bytes.empty()) {
    DecodedKey decoded = DecodeKey(bytes, Later(timing), timing);
    Require(decoded.kind != Kind::NeedMore && decoded.consumed > 0, "no progress after both delays");
    bytes.remove_prefix(decoded.consumed);
    if (decoded.kind != Kind::Dropped) all.push_back(std::move(decoded));
  }
  return all;
}

struct Chunk {
  std::string bytes;
  double gap;  // seconds after the previous chunk
  bool takeBefore;
};

void CheckBuffer(const std::vector<Chunk>& chunks, const DecoderTiming& timing) {
  KeyBuffer buffer(timing);
  std::vector<DecodedKey> results;
  double now = 0;
  for (const Chunk& chunk : chunks) {
    now += chunk.gap;
    if (chunk.takeBefore) {
      for (auto& r : buffer.Take(now)) results.push_back(std::move(r));
      const double deadline = buffer.Deadline();
      Require(deadline < 0 || deadline > now - 1e-6, "a deadline already past after Take");
    }
    buffer.Add(chunk.bytes, now);
    Require(buffer.Pending() <= MaxSequenceBytes, "pending bytes beyond the bound");
    const double deadline = buffer.Deadline();
    Require(deadline < 0 || deadline >= now, "a deadline before the last bytes");
  }
  // Taking at each deadline in turn empties the buffer.
  for (int step = 0; step < 4 && buffer.Deadline() >= 0; ++step) {
    now = std::max(now, buffer.Deadline());
    for (auto& r : buffer.Take(now)) results.push_back(std::move(r));
  }
  Require(buffer.Deadline() < 0, "bytes left after taking at every deadline");
  for (const auto& r : results) CheckResult(r);
  if (!Waits(timing)) return;

  // Arriving all at once, in one piece or in several, makes the same keys.
  std::string whole;
  KeyBuffer pieces(timing);
  for (const Chunk& chunk : chunks) {
    whole += chunk.bytes;
    pieces.Add(chunk.bytes, 0);
  }
  // A sequence cut down while it arrives may end differently from the whole
  // one; only inputs short of the bound must agree exactly.
  if (whole.size() > MaxSequenceBytes) return;
  const auto expected = DecodeAll(whole, timing);
  Require(pieces.Take(Later(timing)) == expected, "splitting one read changed the keys");
  KeyBuffer once(timing);
  once.Add(whole, 0);
  Require(once.Take(Later(timing)) == expected, "a buffer disagrees with DecodeKey");
}

double ConsumeIdle(FuzzedDataProvider& data) {
  constexpr double interesting[] = {0, 0.010, 0.0249, 0.025, 0.1, 0.1999, 0.2, 1.0};
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: return data.PickValueInArray(interesting);
    case 1: return data.ConsumeFloatingPointInRange(-0.1, 0.5);
    case 2: return data.ConsumeFloatingPoint<double>();
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  DecoderTiming timing;
  if (data.ConsumeBool()) {
    timing.escapeDelay = data.ConsumeFloatingPointInRange(0.0, 0.5);
    timing.sequenceDelay = data.ConsumeFloatingPointInRange(0.0, 0.5);
  }
  std::vector<Chunk> chunks;
  while (data.remaining_bytes() > 0 && chunks.size() < 64) {
    Chunk chunk;
    chunk.bytes = data.ConsumeRandomLengthString(64);
    chunk.gap = std::clamp(ConsumeIdle(data), 0.0, 10.0);
    chunk.takeBefore = data.ConsumeBool();
    chunks.push_back(std::move(chunk));
  }
  std::string whole;
  for (const Chunk& chunk : chunks) whole += chunk.bytes;

  for (std::size_t start = 0; start < whole.size() && start < 64; ++start) {
    const double idle = chunks.empty() ? 0 : chunks[start % chunks.size()].gap;
    CheckDecode(std::string_view(whole).substr(start), idle, start * 7 + 3, timing);
  }
  CheckDecode("", 0, 0, timing);
  CheckBuffer(chunks, timing);
  return 0;
}
