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
// Every other result consumes at least one byte. While both delays are above
// zero, a result given at idle 0 stays the same whatever bytes follow and
// however long they take; nothing is still NeedMore once idle reaches both
// delays. An escape sequence that names no key is one extended key with
// scan code keys::Unknown. One that stops short is Dropped whole; one broken
// off by a byte that cannot be in it (a control byte, ESC, a non-ASCII byte) is
// Dropped up to that byte. So no ESC ever reaches the program followed by the
// text of a sequence.
DecodedKey DecodeKey(std::string_view bytes, double idle, const DecoderTiming& timing = {});

// The ESC delay: ESCDELAY (whole milliseconds) from the environment when set
// and valid, otherwise 25 ms. A started sequence is awaited at least as long.
DecoderTiming TimingFromEnvironment();

// Pending bytes with their arrival time; hands out the keys they make.
// Times are seconds on any clock that does not go back.
class KeyBuffer {
 public:
  explicit KeyBuffer(DecoderTiming timing = {}) : timing_(timing) {}
  // Appends bytes that arrived at `now`. What the bytes before them had become
  // by then (a lone ESC that had waited long enough) is decided first, so a
  // late Take still tells a slow ESC, x from Alt+X.
  void Add(std::string_view bytes, double now);
  // Everything decodable at time `now`, in order: keys, Interrupt and Suspend.
  // Dropped bytes are left out.
  std::vector<DecodedKey> Take(double now);
  // When Take could next produce something without new bytes (a time already
  // past when it can at once); negative when nothing is pending.
  double Deadline() const;
  void Clear() {
    pending_.clear();
    ready_.clear();
  }

 private:
  void DecodeDue(double now);

  DecoderTiming timing_;
  std::string pending_;
  std::vector<DecodedKey> ready_;
  double lastArrival_ = 0;
};

}  // namespace knoopspel
