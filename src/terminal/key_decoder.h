#pragma once
// Turns the bytes a terminal sends into keys as the screens read them
// (console/keys.h). A pure function of the pending bytes and of the time since the
// last of them arrived, so it can be tested without a terminal.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace knoopspel {

struct DecodedKey {
  enum class Kind {
    NeedMore,   // the bytes may still become a longer key: call again later
    Key,        // `key` holds a character or an extended key
    Dropped,    // bytes that make no key (broken UTF-8, a broken sequence)
    Interrupt,  // Ctrl+C typed while the terminal is raw
    Suspend,    // Ctrl+Z typed while the terminal is raw
    Quit,       // Ctrl+\ typed while the terminal is raw
    Overlong,   // a sequence still open beyond MaxSequenceBytes: see below
  };
  Kind kind = Kind::NeedMore;
  std::size_t consumed = 0;  // bytes used from the front of the input
  Key key{};
  // Overlong: the first `kept` bytes (what opened the sequence) stay, the
  // `consumed` bytes after them give way to `standIn`, a short one that
  // keeps the sequence open and nameless. What follows is still read as part of
  // the same sequence, so pending bytes never grow beyond the bound and a
  // long string costs time in proportion to its length.
  std::size_t kept = 0;
  std::string standIn{};
  bool operator==(const DecodedKey&) const = default;
};

// No key's sequence comes near this; longer ones are strings or junk.
inline constexpr std::size_t MaxSequenceBytes = 256;

struct DecoderTiming {
  double escapeDelay = 0.025;    // a lone ESC is reported after this much quiet
  double sequenceDelay = 0.200;  // the rest of a started sequence is awaited this long
};

// Decodes the first key of `bytes`. `idle` is how long, in seconds, the
// terminal is known to have had nothing more to give after the last of them.
// Empty input gives NeedMore with nothing consumed. Every other result
// consumes at least one byte. While both delays are above zero, a result
// given at idle 0 stays the same whatever bytes follow and however long they
// take; nothing is still NeedMore once idle reaches both delays. An escape
// sequence that names no key is one extended key with scan code
// keys::Unknown. One that stops short is Dropped whole; one broken off by a
// byte that cannot be in it (a control byte, ESC, a non-ASCII byte) is
// Dropped up to that byte. So no ESC ever reaches the program followed by the
// text of a sequence. Control characters are keys of their own code, LF
// included; CR is Enter. A character that code page 437 cannot show is an
// extended key with scan code keys::Unknown, as is NUL.
DecodedKey DecodeKey(std::string_view bytes, double idle, const DecoderTiming& timing = {});

// The longest ESC delay ESCDELAY can ask for: a second, ncurses' own default
// and about the most its users expect; a longer one would keep a lone ESC
// waiting for hours.
inline constexpr int LongestEscapeDelayMs = 1000;

// The ESC delay: ESCDELAY (whole milliseconds) from the environment when set
// and a number, at most LongestEscapeDelayMs; otherwise (empty, negative,
// anything but digits) 25 ms. A started sequence is awaited at least as long.
DecoderTiming TimingFromEnvironment();

// Pending bytes with the time they were read; hands out the keys they make.
// Times are seconds on any clock that does not go back. A pause counts only
// once the terminal has been seen with nothing to read: bytes that waited
// unread while the program was busy are no pause, however long it was busy.
class KeyBuffer {
 public:
  explicit KeyBuffer(DecoderTiming timing = {}) : timing_(timing) {}
  // Appends bytes read at `now`. What the bytes before them had become by the
  // last time the terminal was seen quiet (a lone ESC that had waited long
  // enough) is decided first, so a late Take still tells a slow ESC, x from
  // Alt+X.
  void Add(std::string_view bytes, double now);
  // Everything decodable, in order: keys, Interrupt, Suspend and Quit, with
  // the terminal seen to have nothing more to read at `quietAt`. Dropped bytes
  // are left out.
  std::vector<DecodedKey> Take(double quietAt);
  // Everything decodable without knowing of any pause (the terminal still
  // has bytes waiting).
  std::vector<DecodedKey> TakeReady();
  // When Take could next produce something without new bytes (a time already
  // past when it can at once); negative when nothing is pending.
  double Deadline() const;
  std::size_t Pending() const { return pending_.size(); }
  void Clear() {
    pending_.clear();
    ready_.clear();
  }

 private:
  void DecodeDue(double idle);

  DecoderTiming timing_;
  std::string pending_;
  std::vector<DecodedKey> ready_;
  double lastArrival_ = 0;
  double quietAt_ = 0;  // the last time the terminal had nothing to read, >= lastArrival_
};

}  // namespace knoopspel
