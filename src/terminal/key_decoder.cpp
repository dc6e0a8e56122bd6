#include "terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"
#include "console/pc_keys.h"
#include "console/utf8.h"

namespace knoopspel {

namespace {

using Kind = DecodedKey::Kind;

constexpr char Esc = '\x1b';
constexpr char Bell = '\x07';
constexpr char CtrlC = '\x03';
constexpr char CtrlZ = '\x1a';
constexpr char CtrlBackslash = '\x1c';

DecodedKey Found(Key key, std::size_t consumed) { return {Kind::Key, consumed, key}; }
DecodedKey Character(char code, std::size_t consumed) {
  return Found(Key::Character(static_cast<std::uint8_t>(code)), consumed);
}
DecodedKey Dropped(std::size_t consumed) { return {Kind::Dropped, consumed, {}}; }
DecodedKey NeedMore() { return {}; }

// Modifier bits of xterm's modifier parameter (the parameter is the mask plus one).
// Meta counts as Alt: terminals that have both send Alt combinations as Meta.
constexpr int Shift = 1;
constexpr int Alt = 2;
constexpr int Ctrl = 4;
constexpr int Meta = 8;

Key KeyWith(NamedKey key, int modifiers) {
  return PcKey(key, {(modifiers & Shift) != 0, (modifiers & Ctrl) != 0, (modifiers & (Alt | Meta)) != 0});
}

// What a complete escape sequence stands for.
struct Meaning {
  std::optional<NamedKey> key;  // none: a character, or no key at all
  int modifiers = 0;
  char character = 0;  // a keypad key in application mode
};

DecodedKey KeyOf(const Meaning& meaning, bool withAlt, std::size_t consumed) {
  if (meaning.key) return Found(KeyWith(*meaning.key, meaning.modifiers | (withAlt ? Alt : 0)), consumed);
  if (meaning.character == 0) return Found(keys::Unknown, consumed);
  if (withAlt) return Found(AltCharacterKey(meaning.character).value_or(keys::Unknown), consumed);
  return Character(meaning.character, consumed);
}

// The parameters of a sequence: "", "n" or "n;m", each a number of at most four digits.
struct Parameters {
  int count = 0;
  int first = 1;
  int second = 1;
};

std::optional<int> ParseNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Parameters> ParseParameters(std::string_view text) {
  if (text.empty()) return Parameters{};
  const auto semicolon = text.find(';');
  auto first = ParseNumber(text.substr(0, semicolon));
  if (!first) return std::nullopt;
  if (semicolon == std::string_view::npos) return Parameters{1, *first, 1};
  auto second = ParseNumber(text.substr(semicolon + 1));
  if (!second) return std::nullopt;
  return Parameters{2, *first, *second};
}

// xterm's modifier parameter: the mask plus one.
std::optional<int> ModifierMask(int parameter) {
  if (parameter < 1) return std::nullopt;
  return (parameter - 1) & (Shift | Alt | Ctrl | Meta);
}

// A key with a letter as final byte: "X", "1 X" or "1 ; m X".
Meaning LetterKey(NamedKey key, const Parameters& parameters) {
  if (parameters.first != 1) return {};
  auto mask = ModifierMask(parameters.second);
  if (!mask) return {};
  return {key, *mask};
}

// CSI Z: Shift+Tab, with whatever else is held.
Meaning BackTab(const Parameters& parameters) {
  Meaning meaning = LetterKey(NamedKey::Tab, parameters);
  if (meaning.key) meaning.modifiers |= Shift;
  return meaning;
}

std::optional<NamedKey> CursorKey(char final) {
  switch (final) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'H': return NamedKey::Home;
    case 'F': return NamedKey::End;
    default: return std::nullopt;
  }
}

// The key of "ESC [ n ~": vt220 numbering, rxvt's 7/8 for Home/End, and the
// Linux console's Shift+F1-F8 at 25-34.
std::optional<std::pair<NamedKey, int>> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7: return std::pair{NamedKey::Home, 0};
    case 2: return std::pair{NamedKey::Insert, 0};
    case 3: return std::pair{NamedKey::Delete, 0};
    case 4:
    case 8: return std::pair{NamedKey::End, 0};
    case 5: return std::pair{NamedKey::PageUp, 0};
    case 6: return std::pair{NamedKey::PageDown, 0};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return std::pair{FunctionKey(number - 10), 0};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return std::pair{FunctionKey(number - 11), 0};
    case 23: return std::pair{NamedKey::F11, 0};
    case 24: return std::pair{NamedKey::F12, 0};
    case 25:
    case 26: return std::pair{FunctionKey(number - 24), Shift};
    case 28:
    case 29: return std::pair{FunctionKey(number - 25), Shift};
    case 31:
    case 32:
    case 33:
    case 34: return std::pair{FunctionKey(number - 26), Shift};
    default: return std::nullopt;
  }
}

// rxvt ends a numbered key with $ for Shift, ^ for Ctrl and @ for both.
int SuffixModifiers(char final) {
  switch (final) {
    case '$': return Shift;
    case '^': return Ctrl;
    case '@': return Shift | Ctrl;
    default: return 0;
  }
}

Meaning CsiMeaning(std::string_view parameterText, char final) {
  auto parameters = ParseParameters(parameterText);
  if (!parameters) return {};
  if (auto key = CursorKey(final)) return LetterKey(*key, *parameters);
  if (final >= 'P' && final <= 'S') {
    if (parameters->count != 2) return {};
    return LetterKey(FunctionKey(1 + (final - 'P')), *parameters);
  }
  if (final == 'Z') return BackTab(*parameters);
  if (final >= 'a' && final <= 'd' && parameters->count == 0) {
    constexpr NamedKey arrows[] = {NamedKey::Up, NamedKey::Down, NamedKey::Right, NamedKey::Left};
    return {arrows[final - 'a'], Shift};
  }
  if (final == '~' || SuffixModifiers(final) != 0) {
    if (parameters->count == 0) return {};
    auto numbered = NumberedKey(parameters->first);
    auto mask = ModifierMask(parameters->second);
    if (!numbered || !mask) return {};
    return {numbered->first, numbered->second | *mask | SuffixModifiers(final)};
  }
  return {};
}

char KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'M': return '\r';
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return 0;
  }
}

Meaning Ss3Meaning(std::string_view parameterText, char final) {
  auto parameters = ParseParameters(parameterText);
  if (!parameters) return {};
  // The older form puts the modifier alone before the final byte: ESC O 2 P.
  if (parameters->count == 1) *parameters = Parameters{2, 1, parameters->first};
  if (auto key = CursorKey(final)) return LetterKey(*key, *parameters);
  if (final >= 'P' && final <= 'S') return LetterKey(FunctionKey(1 + (final - 'P')), *parameters);
  if (parameters->count != 0) return {};
  if (final >= 'a' && final <= 'd') {
    constexpr NamedKey arrows[] = {NamedKey::Up, NamedKey::Down, NamedKey::Right, NamedKey::Left};
    return {arrows[final - 'a'], Ctrl};
  }
  return {{}, 0, KeypadCharacter(final)};
}

// How far an escape sequence at the front of the bytes reaches.
struct Scanned {
  enum class State { Incomplete, Broken, Complete };
  State state;
  std::size_t length;  // Complete: the whole sequence; Broken: the bytes before the one that broke it
  Meaning meaning;
};

Scanned Incomplete() { return {Scanned::State::Incomplete, 0, {}}; }
Scanned Broken(std::size_t length) { return {Scanned::State::Broken, length, {}}; }
Scanned Complete(std::size_t length, Meaning meaning = {}) { return {Scanned::State::Complete, length, meaning}; }

bool IsText(char c) { return c >= 0x20 && c <= 0x7e; }
bool IsParameterOrIntermediate(char c) { return c >= 0x20 && c <= 0x3f; }
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7e; }
bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ESC [ [ X: the Linux console's F1-F5.
Scanned ScanLinuxFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) return Incomplete();
  const char final = bytes[3];
  if (final >= 'A' && final <= 'E') return Complete(4, {FunctionKey(1 + (final - 'A'))});
  return IsText(final) ? Complete(4) : Broken(3);
}

// ESC [ with parameters (0x30-0x3F) and intermediates (0x20-0x2F) in any order,
// then a final byte; rxvt's "ESC [ n $" ends at the $.
Scanned ScanCsi(std::string_view bytes) {
  if (bytes.size() < 3) return Incomplete();
  if (bytes[2] == '[') return ScanLinuxFunctionKey(bytes);
  if (bytes[2] == 'M') return bytes.size() < 6 ? Incomplete() : Complete(6);  // mouse: three bytes follow
  std::size_t end = 2;
  for (; end < bytes.size() && IsParameterOrIntermediate(bytes[end]); ++end) {
    const auto parameters = bytes.substr(2, end - 2);
    if (bytes[end] == '$' && IsDigits(parameters)) return Complete(end + 1, CsiMeaning(parameters, '$'));
  }
  if (end == bytes.size()) return Incomplete();
  if (!IsFinal(bytes[end])) return Broken(end);
  return Complete(end + 1, CsiMeaning(bytes.substr(2, end - 2), bytes[end]));
}

// ESC O, optional parameters, one final byte.
Scanned ScanSs3(std::string_view bytes) {
  std::size_t end = 2;
  while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f) ++end;
  if (end == bytes.size()) return Incomplete();
  if (!IsText(bytes[end])) return Broken(end);
  return Complete(end + 1, Ss3Meaning(bytes.substr(2, end - 2), bytes[end]));
}

// ESC ], ESC P, ESC _: a string up to BEL or ESC \. Another ESC breaks it off
// and starts something new.
Scanned ScanString(std::string_view bytes) {
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    if (bytes[at] == Bell) return Complete(at + 1);
    if (bytes[at] != Esc) continue;
    if (at + 1 == bytes.size()) return Incomplete();
    return bytes[at + 1] == '\\' ? Complete(at + 2) : Broken(at);
  }
  return Incomplete();
}

// The sequence that the bytes (ESC and at least one more) start, if they start one.
std::optional<Scanned> ScanSequence(std::string_view bytes) {
  switch (bytes[1]) {
    case '[': return ScanCsi(bytes);
    case 'O': return ScanSs3(bytes);
    case ']':
    case 'P':
    case '_': return ScanString(bytes);
    case '\t': return Complete(2, {NamedKey::Tab, Shift});  // the Linux console's Shift+Tab
    default: return std::nullopt;
  }
}

// A sequence still open: awaited, given up after the delay, or cut down to
// what opened it once it grows too long. Every sequence opens with two bytes;
// a cut CSI or SS3 goes on with a parameter byte that no key has, so that
// whatever ends it names no key.
DecodedKey Unfinished(std::string_view bytes, std::size_t before, double idle, const DecoderTiming& timing) {
  if (idle >= timing.sequenceDelay) return Dropped(bytes.size());
  if (bytes.size() <= MaxSequenceBytes) return NeedMore();
  const std::size_t kept = before + 2;
  // A last ESC may be the start of the string's end, ESC \.
  const std::size_t end = bytes.back() == Esc ? bytes.size() - 1 : bytes.size();
  const bool isString = bytes[kept - 1] == ']' || bytes[kept - 1] == 'P' || bytes[kept - 1] == '_';
  DecodedKey overlong{Kind::Overlong, end - kept};
  overlong.kept = kept;
  overlong.standIn = isString ? "" : "<";
  return overlong;
}

DecodedKey Finish(const Scanned& sequence, std::string_view bytes, std::size_t before, bool withAlt, double idle,
                  const DecoderTiming& timing) {
  switch (sequence.state) {
    case Scanned::State::Incomplete: return Unfinished(bytes, before, idle, timing);
    case Scanned::State::Broken: return Dropped(before + sequence.length);
    case Scanned::State::Complete: break;
  }
  return KeyOf(sequence.meaning, withAlt, before + sequence.length);
}

DecodedKey LoneEscape(double idle, const DecoderTiming& timing) {
  return idle >= timing.escapeDelay ? Found(keys::Escape, 1) : NeedMore();
}

// A character that may still be arriving waits as a sequence does; one that
// is broken is dropped.
DecodedKey DecodeUtf8(std::string_view bytes, double idle, const DecoderTiming& timing) {
  const utf8::Decoded decoded = utf8::DecodeFirst(bytes);
  switch (decoded.kind) {
    case utf8::Decoded::Kind::Incomplete: return idle < timing.sequenceDelay ? NeedMore() : Dropped(decoded.length);
    case utf8::Decoded::Kind::Invalid: return Dropped(decoded.length);
    case utf8::Decoded::Kind::Complete: break;
  }
  if (auto cp437Code = cp437::FromUnicode(decoded.character))
    return Character(static_cast<char>(*cp437Code), decoded.length);
  return Found(keys::Unknown, decoded.length);  // a character the screen cannot show
}

// ESC and a character at once: Alt and that character.
DecodedKey DecodeAltCharacter(std::string_view bytes, double idle, const DecoderTiming& timing) {
  const char c = bytes[1];
  if (c == CtrlC) return {Kind::Interrupt, 2, {}};
  if (c == CtrlZ) return {Kind::Suspend, 2, {}};
  if (c == CtrlBackslash) return {Kind::Quit, 2, {}};
  if (static_cast<std::uint8_t>(c) >= 0x80) {
    DecodedKey character = DecodeUtf8(bytes.substr(1), idle, timing);
    if (character.kind == Kind::NeedMore) return character;
    return Found(keys::Unknown, 1 + character.consumed);
  }
  return Found(AltCharacterKey(c).value_or(keys::Unknown), 2);
}

// ESC ESC: Alt and a whole sequence, or an ESC on its own.
DecodedKey DecodeDoubleEscape(std::string_view bytes, double idle, const DecoderTiming& timing) {
  const auto rest = bytes.substr(1);
  if (rest.size() == 1) return LoneEscape(idle, timing);  // the second ESC is alone, so is the first
  auto sequence = ScanSequence(rest);
  if (!sequence) return Found(keys::Escape, 1);  // ESC, then Alt and a character
  return Finish(*sequence, bytes, 1, true, idle, timing);
}

DecodedKey DecodeEscape(std::string_view bytes, double idle, const DecoderTiming& timing) {
  if (bytes.size() == 1) return LoneEscape(idle, timing);
  if (bytes[1] == Esc) return DecodeDoubleEscape(bytes, idle, timing);
  if (auto sequence = ScanSequence(bytes)) return Finish(*sequence, bytes, 0, false, idle, timing);
  return DecodeAltCharacter(bytes, idle, timing);
}

// An ASCII byte other than ESC. Control characters are keys of their own
// code, as on the PC keyboard (Ctrl+J is 10, not Enter), except the three
// that keep their meaning for the terminal.
DecodedKey DecodeByte(char c) {
  switch (c) {
    case '\x7f': return Found(keys::Backspace, 1);
    case '\r': return Found(keys::Enter, 1);
    case '\0': return Found(keys::Unknown, 1);
    case CtrlC: return {Kind::Interrupt, 1, {}};
    case CtrlZ: return {Kind::Suspend, 1, {}};
    case CtrlBackslash: return {Kind::Quit, 1, {}};
    default: return Character(c, 1);
  }
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, double idle, const DecoderTiming& timing) {
  if (bytes.empty()) return NeedMore();
  if (bytes[0] == Esc) return DecodeEscape(bytes, idle, timing);
  if (static_cast<std::uint8_t>(bytes[0]) >= 0x80) return DecodeUtf8(bytes, idle, timing);
  return DecodeByte(bytes[0]);
}

DecoderTiming TimingFromEnvironment() {
  DecoderTiming timing;
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr) return timing;
  const std::string_view text = value;
  int milliseconds = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  const bool digits = !text.empty() && end == text.data() + text.size() &&
                      (error == std::errc{} || error == std::errc::result_out_of_range);
  if (!digits || text[0] == '-') return timing;
  // A number too large for an int is longer than the longest delay too.
  if (error != std::errc{} || milliseconds > LongestEscapeDelayMs) milliseconds = LongestEscapeDelayMs;
  timing.escapeDelay = milliseconds / 1000.0;
  // A started sequence is never given up on sooner than a lone ESC.
  timing.sequenceDelay = std::max(timing.sequenceDelay, timing.escapeDelay);
  return timing;
}

void KeyBuffer::Add(std::string_view bytes, double now) {
  DecodeDue(quietAt_ - lastArrival_);
  pending_.append(bytes);
  lastArrival_ = quietAt_ = std::max(now, quietAt_);
  DecodeDue(0);
}

std::vector<DecodedKey> KeyBuffer::Take(double quietAt) {
  quietAt_ = std::max(quietAt_, quietAt);
  DecodeDue(quietAt_ - lastArrival_);
  return std::exchange(ready_, {});
}

std::vector<DecodedKey> KeyBuffer::TakeReady() { return std::exchange(ready_, {}); }

void KeyBuffer::DecodeDue(double idle) {
  // A nanosecond of slack, so that Take(Deadline()) is never a rounding error short.
  idle += 1e-9;
  std::size_t used = 0;
  while (used < pending_.size()) {
    DecodedKey decoded = DecodeKey(std::string_view(pending_).substr(used), idle, timing_);
    if (decoded.kind == Kind::NeedMore) break;
    if (decoded.kind == Kind::Overlong) {
      // Only the opening stays; the sequence goes on with the bytes to come.
      pending_.replace(used + decoded.kept, decoded.consumed, decoded.standIn);
      break;
    }
    used += decoded.consumed;
    if (decoded.kind != Kind::Dropped) ready_.push_back(std::move(decoded));
  }
  pending_.erase(0, used);
}

double KeyBuffer::Deadline() const {
  if (!ready_.empty()) return lastArrival_;
  if (pending_.empty()) return -1;
  if (DecodeKey(pending_, 0, timing_).kind != Kind::NeedMore) return lastArrival_;
  const double sooner = std::min(timing_.escapeDelay, timing_.sequenceDelay);
  const double later = std::max(timing_.escapeDelay, timing_.sequenceDelay);
  if (DecodeKey(pending_, sooner, timing_).kind != Kind::NeedMore) return lastArrival_ + sooner;
  return lastArrival_ + later;
}

}  // namespace knoopspel
