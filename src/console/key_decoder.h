#pragma once
// Turns the bytes a terminal sends into keys as the screens read them
// (keys.h). A pure function of the pending bytes and of the time since the
// last of them arrived, so it can be tested without a terminal.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace knoopspel {

struct DecodedKey {
  enum class Kind {
    NeedMore,   // the bytes may still become a longer key: call again later
    Key,        // `key` holds one character or a zero byte and a scan code
    Dropped,    // bytes that make no key (an unmapped UTF-8 character, a broken sequence)
    Interrupt,  // Ctrl+C typed while the terminal is raw
    Suspend,    // Ctrl+Z typed while the terminal is raw
  };
  Kind kind = Kind::NeedMore;
  std::size_t consumed = 0;  // bytes used from the front of the input
  std::string key;
  bool operator==(const DecodedKey&) const = default;
};

struct DecoderTiming {
  double escapeDelay = 0.025;    // a lone ESC is reported after this much quiet
  double sequenceDelay = 0.200;  // the rest of a started sequence is awaited this long
};

// Decodes the first key of `bytes`. `idle` is the time in seconds since the
// last byte of `bytes` arrived. Empty input gives NeedMore with nothing consumed.
DecodedKey DecodeKey(std::string_view bytes, double idle, const DecoderTiming& timing = {});

// The ESC delay: ESCDELAY (milliseconds) from the environment when set and
// valid, otherwise 25 ms.
DecoderTiming TimingFromEnvironment();

// Pending bytes with their arrival time; hands out the keys they make.
class KeyBuffer {
 public:
  explicit KeyBuffer(DecoderTiming timing = {}) : timing_(timing) {}
  void Add(std::string_view bytes, double now);
  // Everything decodable at time `now`, in order.
  std::vector<DecodedKey> Take(double now);
  // When Take could next produce something without new bytes; negative when
  // nothing is pending.
  double Deadline() const;
  void Clear() { pending_.clear(); }

 private:
  DecoderTiming timing_;
  std::string pending_;
  double lastArrival_ = 0;
};

}  // namespace knoopspel
