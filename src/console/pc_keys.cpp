#include "console/pc_keys.h"

#include <iterator>
#include <string_view>

namespace knoopspel {

namespace {

struct Codes {
  Key plain, shift, ctrl, alt;
};

constexpr Key Ext(std::uint8_t scanCode) { return Key::Extended(scanCode); }

// In the order of NamedKey.
constexpr Codes Table[] = {
    {keys::F1, Ext(84), Ext(94), Ext(104)},
    {Ext(60), Ext(85), Ext(95), Ext(105)},
    {Ext(61), Ext(86), Ext(96), Ext(106)},
    {Ext(62), Ext(87), Ext(97), Ext(107)},
    {Ext(63), Ext(88), Ext(98), Ext(108)},
    {Ext(64), Ext(89), Ext(99), Ext(109)},
    {Ext(65), Ext(90), Ext(100), Ext(110)},
    {Ext(66), Ext(91), Ext(101), Ext(111)},
    {Ext(67), Ext(92), Ext(102), Ext(112)},
    {keys::F10, Ext(93), Ext(103), Ext(113)},
    {keys::F11, Ext(135), Ext(137), Ext(139)},
    {keys::F12, Ext(136), Ext(138), Ext(140)},
    {keys::Up, keys::Up, Ext(141), Ext(152)},
    {keys::Down, keys::Down, Ext(145), Ext(160)},
    {keys::Right, keys::Right, Ext(116), Ext(157)},
    {keys::Left, keys::Left, Ext(115), Ext(155)},
    {keys::Home, keys::Home, Ext(119), Ext(151)},
    {keys::End, keys::End, Ext(117), Ext(159)},
    {keys::PageUp, keys::PageUp, Ext(132), Ext(153)},
    {keys::PageDown, keys::PageDown, Ext(118), Ext(161)},
    {keys::Insert, keys::Insert, Ext(146), Ext(162)},
    {keys::Delete, keys::Delete, Ext(147), Ext(163)},
    {keys::Tab, keys::ShiftTab, Ext(148), Ext(165)},
    {keys::Enter, keys::Enter, keys::Enter, keys::Enter},
    {keys::Escape, keys::Escape, keys::Escape, keys::Escape},
    {keys::Backspace, keys::Backspace, keys::Backspace, keys::Backspace},
};
static_assert(std::size(Table) == static_cast<std::size_t>(NamedKey::Backspace) + 1);

// The rows of letters on the PC keyboard and the scan code of each row's first key.
struct LetterRow {
  std::string_view letters;
  std::uint8_t first;
};
constexpr LetterRow LetterRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

constexpr char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Key PcKey(NamedKey key, KeyModifiers modifiers) {
  const Codes& codes = Table[static_cast<std::size_t>(key)];
  if (modifiers.alt) return codes.alt;
  if (modifiers.ctrl) return codes.ctrl;
  if (modifiers.shift) return codes.shift;
  return codes.plain;
}

std::optional<Key> AltCharacterKey(char character) {
  const char lower = LowerCase(character);
  for (const LetterRow& row : LetterRows)
    if (const auto at = row.letters.find(lower); at != std::string_view::npos)
      return Ext(static_cast<std::uint8_t>(row.first + at));
  if (character >= '1' && character <= '9') return Ext(static_cast<std::uint8_t>(120 + (character - '1')));
  if (character == '0') return Ext(129);
  if (character == '-') return Ext(130);
  if (character == '=') return Ext(131);
  return std::nullopt;
}

std::optional<Key> CtrlCharacterKey(char character) {
  const char lower = LowerCase(character);
  if (lower < 'a' || lower > 'z') return std::nullopt;
  return Key::Character(static_cast<std::uint8_t>(lower - 'a' + 1));
}

}  // namespace knoopspel
