/*
 * Checks how bytes read from a terminal become PC keys, first one decision at a time and then over
 * several reads. One table gives DecodeKey bytes and the time they have been idle, and a second
 * test cuts the same rows short to see that the decoder does not decide early. The timing tests
 * replace the delays, by argument and through ESCDELAY. The KeyBuffer tests hand their own clock
 * values to Add and Take, so nothing sleeps, and the order of those calls and their times is what
 * they test.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/pc_keys.h"
#include "support/key_text.h"

namespace knoopspel {
namespace {

using Kind = DecodedKey::Kind;

// Kept apart from the text after them because a hex escape takes in the hex digits that follow:
// "\x1ba" would be one character, not ESC and a. Cases is built from these three before main, in
// order of definition, so they must stay above it.
const std::string Esc = "\x1b";
const std::string Csi = "\x1b[";
const std::string Ss3 = "\x1bO";

// Joins `times` copies; zero or less gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The modifiers a sequence carries; which of them wins is the key table's
// business.
constexpr KeyModifiers Plain{}, Shift{true, false, false}, Ctrl{false, true, false}, Alt{false, false, true},
    ShiftCtrl{true, true, false}, ShiftAlt{true, false, true}, CtrlAlt{false, true, true},
    ShiftCtrlAlt{true, true, true};

// `consumed` is the number of bytes read, not of characters made: é arrives as two bytes and
// becomes the single character 0x82. CharKey goes through an unsigned byte, so such a character is
// 130 even where char is signed.
DecodedKey Char(char c, std::size_t consumed = 1) { return {Kind::Key, consumed, testing::CharKey(c)}; }
// The expected key comes from PcKey itself, so these rows check which key and modifiers the bytes
// name, not which code PcKey gives them.
DecodedKey Named(NamedKey key, KeyModifiers modifiers, std::size_t consumed) {
  return {Kind::Key, consumed, PcKey(key, modifiers)};
}
// value() throws for a character that has no Alt key. Rows of Cases are built before main, so
// there it would stop the program before a test has run.
DecodedKey AltChar(char c, std::size_t consumed) { return {Kind::Key, consumed, AltCharacterKey(c).value()}; }
// Bytes that were understood as complete but name no key still give the program a key,
// keys::Unknown; Dropped below takes its bytes away and gives none.
DecodedKey Unknown(std::size_t consumed) { return {Kind::Key, consumed, keys::Unknown}; }
DecodedKey Dropped(std::size_t consumed) { return {Kind::Dropped, consumed, {}}; }
// A default DecodedKey is the answer while the bytes do not settle anything yet.
DecodedKey Waits() { return {}; }

// Turns a result into text so that a failing row can be read, for example "Key consumed 1 char
// 27". Scan codes and characters get different words, so char 59 and scan 59 do not compare equal.
std::string Describe(const DecodedKey& d) {
  // Indexed by the value of Kind, so the names must follow the order of that enum; a kind added
  // there needs its name here, or the index runs past the end.
  const char* kinds[] = {"NeedMore", "Key", "Dropped", "Interrupt", "Suspend", "Quit", "Overlong"};
  std::string text = kinds[static_cast<int>(d.kind)];
  text += " consumed " + std::to_string(d.consumed);
  if (d.key.IsExtended())
    text += " scan " + std::to_string(d.key.Code());
  else if (d.key.IsCharacter())
    text += " char " + std::to_string(d.key.Code());
  if (!d.standIn.empty()) text += " stand-in " + d.standIn;
  return text;
}

// Spells bytes out for the trace of a failed check: ESC [ 1 ~ for the four bytes of a Home key. A
// space falls outside the printable range used here and shows as 20, since spaces separate the
// bytes.
std::string Readable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1b') {
      text += "ESC ";
    } else if (c > 0x20 && c < 0x7f) {
      text += c;
      text += ' ';
    } else {
      char hex[8];
      // Where char is signed, 0xc3 is negative and would print as ffffffc3 without the cast, cut
      // off to fit the array.
      std::snprintf(hex, sizeof hex, "%02x ", static_cast<unsigned char>(c));
      text += hex;
    }
  }
  return text;
}

// One call of DecodeKey and its answer. The bytes may run on past the key: in the row with
// "24;80Rx" after CSI, 8 of the 9 bytes are consumed and the x stays for the next call.
struct DecodeCase {
  std::string bytes;
  // A delay that has just been reached has run out: a lone ESC waits at 0.010 and is a key at
  // 0.025, a started sequence waits at 0.199 and is dropped at 0.2.
  double idle;
  DecodedKey expected;
};

// Idle times in seconds; the default timing waits 25 ms for a lone ESC and
// 200 ms for the rest of a started sequence.
const std::vector<DecodeCase> Cases = {
    // Plain keys.
    {"\x7f", 0, Char(8)},
    {"\x08", 0, Char(8)},
    {"\r", 0, Char(13)},
    {"\n", 0, Char(10)},  // Ctrl+J, not Enter
    {"\t", 0, Char(9)},
    {"\x19", 0, Char(25)},
    {" ", 0, Char(' ')},
    {"a", 0, Char('a')},
    {"Z", 0, Char('Z')},
    {"9", 0, Char('9')},
    {"~", 0, Char('~')},
    {"ab", 0, Char('a')},
    {"\x03", 0, {Kind::Interrupt, 1, {}}},
    {"\x1a", 0, {Kind::Suspend, 1, {}}},
    {"\x1c", 0, {Kind::Quit, 1, {}}},
    {std::string(1, '\0'), 0, Unknown(1)},
    {"\x01", 0, Char(1)},
    {"\x11", 0, Char(17)},  // Ctrl+Q, which the terminal must not take for flow control
    {"\x13", 0, Char(19)},  // Ctrl+S
    {"\x1f", 0, Char(31)},
    {Esc + "\x1c", 0, {Kind::Quit, 2, {}}},

    // UTF-8: code page 437 characters, others dropped, broken or incomplete ones.
    {"\xc3\xa9", 0, Char('\x82', 2)},      // é
    {"\xc3\xab", 0, Char('\x89', 2)},      // ë
    {"\xc3\xaf", 0, Char('\x8b', 2)},      // ï
    {"\xc3\xbc", 0, Char('\x81', 2)},      // ü
    {"\xc3\xa7", 0, Char('\x87', 2)},      // ç
    {"\xc3\x89", 0, Char('\x90', 2)},      // É
    {"\xc2\xbd", 0, Char('\xab', 2)},      // ½
    {"\xe2\x96\x91", 0, Char('\xb0', 3)},  // ░
    {"\xc3\xa9x", 0, Char('\x82', 2)},
    {"\xe2\x82\xac", 0, Unknown(3)},      // €: no code-page-437 glyph
    {"\xf0\x9f\x98\x80", 0, Unknown(4)},  // an emoji
    {"\xc3", 0, Waits()},
    {"\xc3", 0.199, Waits()},
    {"\xc3", 0.2, Dropped(1)},
    {"\xe2\x82", 0.1, Waits()},
    {"\xe2\x82", 0.2, Dropped(2)},
    {std::string("\xc3") + "a", 0, Dropped(1)},
    {"\xc3\x1b[A", 0, Dropped(1)},
    {std::string("\xe2\x82") + "a", 0, Dropped(2)},
    {"\x80", 0, Dropped(1)},

    // Function keys.
    {Ss3 + "P", 0, Named(NamedKey::F1, Plain, 3)},
    {Ss3 + "Q", 0, Named(NamedKey::F2, Plain, 3)},
    {Ss3 + "R", 0, Named(NamedKey::F3, Plain, 3)},
    {Ss3 + "S", 0, Named(NamedKey::F4, Plain, 3)},
    {Csi + "11~", 0, Named(NamedKey::F1, Plain, 5)},
    {Csi + "12~", 0, Named(NamedKey::F2, Plain, 5)},
    {Csi + "13~", 0, Named(NamedKey::F3, Plain, 5)},
    {Csi + "14~", 0, Named(NamedKey::F4, Plain, 5)},
    {Csi + "[A", 0, Named(NamedKey::F1, Plain, 4)},
    {Csi + "[B", 0, Named(NamedKey::F2, Plain, 4)},
    {Csi + "[C", 0, Named(NamedKey::F3, Plain, 4)},
    {Csi + "[D", 0, Named(NamedKey::F4, Plain, 4)},
    {Csi + "[E", 0, Named(NamedKey::F5, Plain, 4)},
    {Csi + "15~", 0, Named(NamedKey::F5, Plain, 5)},
    {Csi + "17~", 0, Named(NamedKey::F6, Plain, 5)},
    {Csi + "18~", 0, Named(NamedKey::F7, Plain, 5)},
    {Csi + "19~", 0, Named(NamedKey::F8, Plain, 5)},
    {Csi + "20~", 0, Named(NamedKey::F9, Plain, 5)},
    {Csi + "21~", 0, Named(NamedKey::F10, Plain, 5)},
    {Csi + "23~", 0, Named(NamedKey::F11, Plain, 5)},
    {Csi + "24~", 0, Named(NamedKey::F12, Plain, 5)},

    // Editing and cursor keys.
    {Csi + "H", 0, Named(NamedKey::Home, Plain, 3)},
    {Ss3 + "H", 0, Named(NamedKey::Home, Plain, 3)},
    {Csi + "1~", 0, Named(NamedKey::Home, Plain, 4)},
    {Csi + "7~", 0, Named(NamedKey::Home, Plain, 4)},
    {Csi + "F", 0, Named(NamedKey::End, Plain, 3)},
    {Ss3 + "F", 0, Named(NamedKey::End, Plain, 3)},
    {Csi + "4~", 0, Named(NamedKey::End, Plain, 4)},
    {Csi + "8~", 0, Named(NamedKey::End, Plain, 4)},
    {Csi + "A", 0, Named(NamedKey::Up, Plain, 3)},
    {Csi + "B", 0, Named(NamedKey::Down, Plain, 3)},
    {Csi + "C", 0, Named(NamedKey::Right, Plain, 3)},
    {Csi + "D", 0, Named(NamedKey::Left, Plain, 3)},
    {Ss3 + "A", 0, Named(NamedKey::Up, Plain, 3)},
    {Ss3 + "B", 0, Named(NamedKey::Down, Plain, 3)},
    {Ss3 + "C", 0, Named(NamedKey::Right, Plain, 3)},
    {Ss3 + "D", 0, Named(NamedKey::Left, Plain, 3)},
    {Csi + "5~", 0, Named(NamedKey::PageUp, Plain, 4)},
    {Csi + "6~", 0, Named(NamedKey::PageDown, Plain, 4)},
    {Csi + "2~", 0, Named(NamedKey::Insert, Plain, 4)},
    {Csi + "3~", 0, Named(NamedKey::Delete, Plain, 4)},
    {Csi + "Z", 0, Named(NamedKey::Tab, Shift, 3)},
    {Esc + "\t", 0, Named(NamedKey::Tab, Shift, 2)},
    {Csi + "A" + Csi + "B", 0, Named(NamedKey::Up, Plain, 3)},

    // xterm modifiers: Shift, Ctrl and Alt columns.
    {Csi + "1;2P", 0, Named(NamedKey::F1, Shift, 6)},
    {Csi + "1;5P", 0, Named(NamedKey::F1, Ctrl, 6)},
    {Csi + "1;3P", 0, Named(NamedKey::F1, Alt, 6)},
    {Csi + "1;2S", 0, Named(NamedKey::F4, Shift, 6)},
    {Csi + "15;2~", 0, Named(NamedKey::F5, Shift, 7)},
    {Csi + "21;2~", 0, Named(NamedKey::F10, Shift, 7)},
    {Csi + "21;5~", 0, Named(NamedKey::F10, Ctrl, 7)},
    {Csi + "21;3~", 0, Named(NamedKey::F10, Alt, 7)},
    {Csi + "23;2~", 0, Named(NamedKey::F11, Shift, 7)},
    {Csi + "24;2~", 0, Named(NamedKey::F12, Shift, 7)},
    {Csi + "23;5~", 0, Named(NamedKey::F11, Ctrl, 7)},
    {Csi + "24;5~", 0, Named(NamedKey::F12, Ctrl, 7)},
    {Csi + "23;3~", 0, Named(NamedKey::F11, Alt, 7)},
    {Csi + "24;3~", 0, Named(NamedKey::F12, Alt, 7)},
    {Csi + "1;5D", 0, Named(NamedKey::Left, Ctrl, 6)},
    {Csi + "1;5C", 0, Named(NamedKey::Right, Ctrl, 6)},
    {Csi + "1;5A", 0, Named(NamedKey::Up, Ctrl, 6)},
    {Csi + "1;5B", 0, Named(NamedKey::Down, Ctrl, 6)},
    {Csi + "1;5H", 0, Named(NamedKey::Home, Ctrl, 6)},
    {Csi + "1;5F", 0, Named(NamedKey::End, Ctrl, 6)},
    {Csi + "5;5~", 0, Named(NamedKey::PageUp, Ctrl, 6)},
    {Csi + "6;5~", 0, Named(NamedKey::PageDown, Ctrl, 6)},
    {Csi + "2;5~", 0, Named(NamedKey::Insert, Ctrl, 6)},
    {Csi + "3;5~", 0, Named(NamedKey::Delete, Ctrl, 6)},
    {Csi + "1;3D", 0, Named(NamedKey::Left, Alt, 6)},
    {Csi + "1;3C", 0, Named(NamedKey::Right, Alt, 6)},
    {Csi + "1;3A", 0, Named(NamedKey::Up, Alt, 6)},
    {Csi + "1;3B", 0, Named(NamedKey::Down, Alt, 6)},
    {Csi + "1;3H", 0, Named(NamedKey::Home, Alt, 6)},
    {Csi + "1;3F", 0, Named(NamedKey::End, Alt, 6)},
    {Csi + "5;3~", 0, Named(NamedKey::PageUp, Alt, 6)},
    {Csi + "6;3~", 0, Named(NamedKey::PageDown, Alt, 6)},
    {Csi + "2;3~", 0, Named(NamedKey::Insert, Alt, 6)},
    {Csi + "3;3~", 0, Named(NamedKey::Delete, Alt, 6)},
    {Csi + "1;2D", 0, Named(NamedKey::Left, Shift, 6)},  // Shift leaves these keys as they are
    {Csi + "1;2H", 0, Named(NamedKey::Home, Shift, 6)},
    {Csi + "6;2~", 0, Named(NamedKey::PageDown, Shift, 6)},
    {Csi + "3;2~", 0, Named(NamedKey::Delete, Shift, 6)},
    {Csi + "1;1A", 0, Named(NamedKey::Up, Plain, 6)},
    {Csi + "1;5Z", 0, Named(NamedKey::Tab, ShiftCtrl, 6)},
    {Csi + "1;3Z", 0, Named(NamedKey::Tab, ShiftAlt, 6)},
    // Alt wins over Ctrl, Ctrl over Shift; Meta counts as Alt.
    {Csi + "1;8C", 0, Named(NamedKey::Right, ShiftCtrlAlt, 6)},
    {Csi + "1;7P", 0, Named(NamedKey::F1, CtrlAlt, 6)},
    {Csi + "1;6C", 0, Named(NamedKey::Right, ShiftCtrl, 6)},
    {Csi + "1;6P", 0, Named(NamedKey::F1, ShiftCtrl, 6)},
    {Csi + "1;9A", 0, Named(NamedKey::Up, Alt, 6)},
    // The older SS3 form.
    {Ss3 + "2P", 0, Named(NamedKey::F1, Shift, 4)},
    {Ss3 + "5Q", 0, Named(NamedKey::F2, Ctrl, 4)},
    {Ss3 + "3S", 0, Named(NamedKey::F4, Alt, 4)},
    {Ss3 + "5D", 0, Named(NamedKey::Left, Ctrl, 4)},
    // rxvt.
    {Csi + "7$", 0, Named(NamedKey::Home, Shift, 4)},
    {Csi + "7^", 0, Named(NamedKey::Home, Ctrl, 4)},
    {Csi + "8^", 0, Named(NamedKey::End, Ctrl, 4)},
    {Csi + "7@", 0, Named(NamedKey::Home, ShiftCtrl, 4)},
    {Csi + "5^", 0, Named(NamedKey::PageUp, Ctrl, 4)},
    {Csi + "6^", 0, Named(NamedKey::PageDown, Ctrl, 4)},
    {Csi + "2^", 0, Named(NamedKey::Insert, Ctrl, 4)},
    {Csi + "3$", 0, Named(NamedKey::Delete, Shift, 4)},
    {Csi + "11^", 0, Named(NamedKey::F1, Ctrl, 5)},
    {Csi + "21^", 0, Named(NamedKey::F10, Ctrl, 5)},
    {Csi + "23$", 0, Named(NamedKey::F11, Shift, 5)},
    {Csi + "24^", 0, Named(NamedKey::F12, Ctrl, 5)},
    {Csi + "a", 0, Named(NamedKey::Up, Shift, 3)},
    {Csi + "b", 0, Named(NamedKey::Down, Shift, 3)},
    {Csi + "c", 0, Named(NamedKey::Right, Shift, 3)},
    {Csi + "d", 0, Named(NamedKey::Left, Shift, 3)},
    {Ss3 + "a", 0, Named(NamedKey::Up, Ctrl, 3)},
    {Ss3 + "b", 0, Named(NamedKey::Down, Ctrl, 3)},
    {Ss3 + "c", 0, Named(NamedKey::Right, Ctrl, 3)},
    {Ss3 + "d", 0, Named(NamedKey::Left, Ctrl, 3)},
    // Linux console Shift+F1-F8.
    {Csi + "25~", 0, Named(NamedKey::F1, Shift, 5)},
    {Csi + "26~", 0, Named(NamedKey::F2, Shift, 5)},
    {Csi + "28~", 0, Named(NamedKey::F3, Shift, 5)},
    {Csi + "29~", 0, Named(NamedKey::F4, Shift, 5)},
    {Csi + "31~", 0, Named(NamedKey::F5, Shift, 5)},
    {Csi + "32~", 0, Named(NamedKey::F6, Shift, 5)},
    {Csi + "33~", 0, Named(NamedKey::F7, Shift, 5)},
    {Csi + "34~", 0, Named(NamedKey::F8, Shift, 5)},
    // The keypad in application mode types its characters.
    {Ss3 + "p", 0, Char('0', 3)},
    {Ss3 + "y", 0, Char('9', 3)},
    {Ss3 + "M", 0, Char(13, 3)},
    {Ss3 + "k", 0, Char('+', 3)},

    // Alt: ESC and a character, or ESC and a whole sequence.
    {Esc + "q", 0, AltChar('q', 2)},
    {Esc + "p", 0, AltChar('p', 2)},
    {Esc + "a", 0, AltChar('a', 2)},
    {Esc + "l", 0, AltChar('l', 2)},
    {Esc + "z", 0, AltChar('z', 2)},
    {Esc + "m", 0, AltChar('m', 2)},
    {Esc + "Q", 0, AltChar('Q', 2)},
    {Esc + "M", 0, AltChar('M', 2)},
    {Esc + "1", 0, AltChar('1', 2)},
    {Esc + "9", 0, AltChar('9', 2)},
    {Esc + "0", 0, AltChar('0', 2)},
    {Esc + "-", 0, AltChar('-', 2)},
    {Esc + "=", 0, AltChar('=', 2)},
    {Esc + "xa", 0, AltChar('x', 2)},
    {Esc + "x", 1.0, AltChar('x', 2)},  // both arrived together, however long ago
    {Esc + Csi + "A", 0, Named(NamedKey::Up, Alt, 4)},
    {Esc + Ss3 + "P", 0, Named(NamedKey::F1, Alt, 4)},
    {Esc + Csi + "3~", 0, Named(NamedKey::Delete, Alt, 5)},
    {Esc + Csi + "24~", 0, Named(NamedKey::F12, Alt, 6)},
    {Esc + Csi + "1;5C", 0, Named(NamedKey::Right, CtrlAlt, 7)},
    {Esc + Csi + "Z", 0, Named(NamedKey::Tab, ShiftAlt, 4)},
    {Esc + Csi + "24;80R", 0, Unknown(9)},
    {Esc + "!", 0, Unknown(2)},
    {Esc + "\r", 0, Unknown(2)},
    {Esc + "\x7f", 0, Unknown(2)},
    {Esc + "\xc3\xa9", 0, Unknown(3)},
    {Esc + "\xc3", 0, Waits()},
    {Esc + "\x03", 0, {Kind::Interrupt, 2, {}}},
    {Esc + "\x1a", 0, {Kind::Suspend, 2, {}}},

    // Lone and double ESC.
    {Esc, 0, Waits()},
    {Esc, 0.010, Waits()},
    {Esc, 0.025, Char(27)},
    {Esc, 1.0, Char(27)},
    {Esc + Esc, 0, Waits()},
    {Esc + Esc, 0.025, Char(27)},
    {Esc + Esc + Esc, 0, Char(27)},
    {Esc + Esc + "x", 0, Char(27)},

    // Sequences that name no key are one unknown key.
    {Csi + "24;80R", 0, Unknown(8)},  // a cursor position report
    {Csi + "24;80Rx", 0, Unknown(8)},
    {Csi + "1;5R", 0, Named(NamedKey::F3, Ctrl, 6)},  // xterm's Ctrl+F3, the same bytes as a report of row 1, column 5
    {Csi + "?1;2c", 0, Unknown(7)},
    {Csi + "200~", 0, Unknown(6)},
    {Csi + "99~", 0, Unknown(5)},
    {Csi + "1;0A", 0, Unknown(6)},
    {Csi + "2A", 0, Unknown(4)},
    {Csi + "P", 0, Unknown(3)},
    {Csi + "1;2;3A", 0, Unknown(8)},
    {Csi + "12345~", 0, Unknown(8)},
    {Csi + "1;2$y", 0, Unknown(7)},
    {Csi + "[Z", 0, Unknown(4)},
    {Csi + "M !\"", 0, Unknown(6)},
    {Csi + "M\xff\xff\xff", 0, Unknown(6)},
    {Csi + "<0;12;5M", 0, Unknown(10)},
    {Csi + "<0;12;5m", 0, Unknown(10)},
    {Ss3 + "Z", 0, Unknown(3)},
    {Ss3 + "2p", 0, Unknown(4)},
    {Esc + "]11;rgb:0000/0000/0000\x07", 0, Unknown(24)},
    {Esc + "]0;t\x1b\\", 0, Unknown(7)},
    {Esc + "P1$r0m\x1b\\", 0, Unknown(9)},
    {Esc + "_x\x1b\\a", 0, Unknown(5)},

    // A sequence broken off by a byte that cannot be in it is dropped up to that byte.
    {Csi + "1\r", 0, Dropped(3)},
    {Csi + "1" + Csi + "A", 0, Dropped(3)},
    {Csi + "[\x01", 0, Dropped(3)},
    {Ss3 + "\x80", 0, Dropped(2)},
    {Esc + "]0;ab\x1bx", 0, Dropped(6)},
    {Esc + Csi + "1\r", 0, Dropped(4)},

    // Started sequences wait for their end, then are dropped whole.
    {Csi, 0, Waits()},
    {Csi, 0.025, Waits()},
    {Csi, 0.1, Waits()},
    {Csi, 0.2, Dropped(2)},
    {Ss3, 0.025, Waits()},
    {Ss3, 0.2, Dropped(2)},
    {Csi + "1", 0, Waits()},
    {Csi + "1;", 0, Waits()},
    {Csi + "1;5", 0.199, Waits()},
    {Csi + "1;5", 0.2, Dropped(5)},
    {Csi + "15", 0, Waits()},
    {Csi + "[", 0, Waits()},
    {Csi + "M !", 0, Waits()},
    {Csi + "<0;1", 0, Waits()},
    {Csi + "1;2$", 0, Waits()},
    {Ss3 + "5", 0, Waits()},
    {Esc + "]0;t", 0.1, Waits()},
    {Esc + "]0;t\x1b", 0, Waits()},
    {Esc + "]0;t", 0.2, Dropped(5)},
    {Esc + "P", 0.2, Dropped(2)},
    {Esc + Csi, 0.1, Waits()},
    {Esc + Csi, 0.2, Dropped(3)},
};

TEST(DecodeKey, Table) {
  for (const auto& c : Cases) {
    // Names the row in the failure, as the table's rows carry no names of their own.
    SCOPED_TRACE(Readable(c.bytes) + "at idle " + std::to_string(c.idle));
    EXPECT_EQ(Describe(DecodeKey(c.bytes, c.idle)), Describe(c.expected));
  }
}

// A key decided at idle 0 must not be taken for something else while its bytes
// are still arriving: every shorter prefix waits, and none of them turns into
// ESC followed by text once the delays pass.
TEST(DecodeKey, PrefixesOfDecidedBytesWait) {
  for (const auto& c : Cases) {
    // Rows with an idle time were settled by the clock, and waiting rows were not settled at all,
    // so neither has a decision to cut short.
    if (c.idle != 0 || c.expected.kind == Kind::NeedMore) continue;
    // Runs through the proper prefixes of what was consumed: for CSI A, three bytes, these are ESC
    // and ESC [. A key of one byte has none and passes without a check.
    for (std::size_t length = 1; length < c.expected.consumed; ++length) {
      const std::string prefix = c.bytes.substr(0, length);
      SCOPED_TRACE(Readable(prefix));
      EXPECT_EQ(DecodeKey(prefix, 0).kind, Kind::NeedMore);
      // Ten seconds is past both delays, so the decoder has to settle on something.
      const DecodedKey late = DecodeKey(prefix, 10.0);
      EXPECT_NE(late.kind, Kind::NeedMore);
      if (late.key == keys::Escape) {
        // An Escape key may come out in two ways: the prefix was ESC alone, or another ESC
        // follows, as in ESC ESC from Alt+Up. Anything else left behind, such as the [ of a cut
        // CSI, would reach the program as typed text. The size is compared first, so the index
        // stays inside the prefix.
        EXPECT_TRUE(late.consumed == prefix.size() || prefix[late.consumed] == '\x1b');
      }
    }
  }
}

// With no bytes there is nothing to time out, so even five idle seconds give no Escape and no
// drop.
TEST(DecodeKey, EmptyInputWaits) { EXPECT_EQ(DecodeKey("", 5.0), Waits()); }

TEST(DecodeKey, FollowsTheTimingGiven) {
  // Both delays are longer than the usual ones, and the waiting checks fall in between: 0.05 is
  // past 0.025 but not 0.1, and 0.3 is past 0.2 but not 0.5. A decoder that kept to its defaults
  // would fail them.
  const DecoderTiming slow{0.1, 0.5};
  EXPECT_EQ(DecodeKey(Esc, 0.05, slow), Waits());
  EXPECT_EQ(DecodeKey(Esc, 0.1, slow), Char(27));
  EXPECT_EQ(DecodeKey(Csi, 0.3, slow), Waits());
  EXPECT_EQ(DecodeKey(Csi, 0.5, slow), Dropped(2));
  // A UTF-8 character cut short goes by the sequence delay: in the table it still waits at 0.199,
  // long after a lone ESC would have been a key.
  EXPECT_EQ(DecodeKey("\xc3", 0.5, slow), Dropped(1));
}

// Puts ESCDELAY back as it was after each test, also after a failed one, because the environment
// is shared by the whole process.
class EscDelayVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied, since the pointer from getenv may no longer hold once setenv changes
    // the variable.
    if (const char* value = std::getenv("ESCDELAY")) saved_ = value;
  }
  void TearDown() override {
    // An unset variable is unset again, not set to an empty string.
    if (saved_)
      setenv("ESCDELAY", saved_->c_str(), 1);
    else
      unsetenv("ESCDELAY");
  }

 private:
  // Empty when ESCDELAY was not set, which is different from holding an empty string.
  std::optional<std::string> saved_;
};

// Whole milliseconds, at most a second: anything longer is a second, so
// that ESCDELAY=999999999 does not keep a lone ESC waiting for days; what is
// no number of milliseconds leaves the usual 25 ms.
TEST_F(EscDelayVariable, SetsTheEscapeDelayInMillisecondsUpToASecond) {
  struct Case {
    const char* value;
    double escapeDelay;
    // The larger of 0.2 and the escape delay: 100 ms leaves it at 0.2, 750 ms raises both to 0.75.
    // A started sequence is thus not given up sooner than a lone ESC.
    double sequenceDelay;
  };
  // The longest rows do not fit in 32 or 64 bits and must still come out as one second, not wrap
  // round or count as no number. A leading space or plus sign, which strtol would accept, makes
  // the value no number here.
  const Case cases[] = {
      {"100", 0.1, 0.2},
      {"0", 0, 0.2},
      {"750", 0.75, 0.75},
      {"999", 0.999, 0.999},
      {"1000", 1, 1},
      {"1001", 1, 1},
      {"999999999", 1, 1},
      {"99999999999", 1, 1},
      {"99999999999999999999999999", 1, 1},
      {"", 0.025, 0.2},
      {"abc", 0.025, 0.2},
      {"-5", 0.025, 0.2},
      {"-99999999999", 0.025, 0.2},
      {"10ms", 0.025, 0.2},
      {" 10", 0.025, 0.2},
      {"1.5", 0.025, 0.2},
      {"+10", 0.025, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ESCDELAY=\"") + c.value + "\"");
    // The last argument lets a row replace the value of the row before it.
    setenv("ESCDELAY", c.value, 1);
    // Read again for each row; a timing remembered from the first call would fail at the second.
    const DecoderTiming timing = TimingFromEnvironment();
    EXPECT_DOUBLE_EQ(timing.escapeDelay, c.escapeDelay);
    EXPECT_DOUBLE_EQ(timing.sequenceDelay, c.sequenceDelay);
  }
  // No variable at all must do the same as one without a usable number.
  unsetenv("ESCDELAY");
  EXPECT_DOUBLE_EQ(TimingFromEnvironment().escapeDelay, 0.025);
}

// The keys decoded; what is no key (Ctrl+C's Interrupt) stands as no key.
std::vector<Key> KeysOf(const std::vector<DecodedKey>& decoded) {
  std::vector<Key> keys;
  keys.reserve(decoded.size());
  // One entry for each result, in order, so a position in the keys is the same position in the
  // decoded list.
  for (const auto& d : decoded) keys.push_back(d.key);
  return keys;
}

// Inside knoopspel the name testing means knoopspel::testing, which is why the fixture above
// writes ::testing::Test for the one of GoogleTest.
Key CharKey(char c) { return testing::CharKey(c); }

TEST(KeyBuffer, HandsOutEveryKeyOfOneReadInOrder) {
  KeyBuffer buffer;
  // Eight results in one read: a, Up, Enter, é, the euro sign, a cursor position report, Ctrl+C
  // and F1. The euro sign and the report each become one unknown key.
  buffer.Add("a" + Csi + "A\r\xc3\xa9\xe2\x82\xac" + Csi + "24;80R\x03" + Ss3 + "P", 1.0);
  const std::vector<DecodedKey> decoded = buffer.Take(1.0);
  const std::vector<Key> expected = {CharKey('a'),  PcKey(NamedKey::Up), keys::Enter, CharKey('\x82'),
                                     keys::Unknown, keys::Unknown,       Key{},       PcKey(NamedKey::F1)};
  EXPECT_EQ(KeysOf(decoded), expected);
  // The list of keys shows Ctrl+C as no key, so its kind is checked separately; 6 is its place
  // counted from 0.
  EXPECT_EQ(decoded.at(6).kind, Kind::Interrupt);
  // Much later there is still nothing: what Take handed out has left the buffer, and no delay was
  // left running.
  EXPECT_TRUE(buffer.Take(5.0).empty());
  // A negative deadline means that no bytes are waiting, so there is no time to wake up for.
  EXPECT_LT(buffer.Deadline(), 0);
}

TEST(KeyBuffer, JoinsASequenceSplitOverTwoReads) {
  KeyBuffer buffer;
  buffer.Add(Csi + "1", 1.0);
  EXPECT_TRUE(buffer.Take(1.0).empty());
  // Counted from the read at 1.0 with the 0.2 of a started sequence. The rest comes at 1.15, in
  // time to complete CSI 1;5C.
  EXPECT_DOUBLE_EQ(buffer.Deadline(), 1.2);
  buffer.Add(";5C", 1.15);
  EXPECT_EQ(KeysOf(buffer.Take(1.15)), std::vector<Key>{PcKey(NamedKey::Right, Ctrl)});
  EXPECT_LT(buffer.Deadline(), 0);
}

TEST(KeyBuffer, ReportsALoneEscAtItsDeadline) {
  KeyBuffer buffer;
  buffer.Add(Esc, 2.0);
  EXPECT_DOUBLE_EQ(buffer.Deadline(), 2.025);
  // Looking too early must neither use up the ESC nor start its delay anew: the key still comes at
  // 2.025.
  EXPECT_TRUE(buffer.Take(2.01).empty());
  // Taking at exactly the reported deadline has to give the key, or a caller that sleeps until
  // then would wake up for nothing.
  EXPECT_EQ(KeysOf(buffer.Take(2.025)), std::vector<Key>{keys::Escape});
  EXPECT_LT(buffer.Deadline(), 0);
}

TEST(KeyBuffer, DropsAStalledSequenceWhole) {
  KeyBuffer buffer;
  buffer.Add(Csi + "1;", 0.0);
  EXPECT_TRUE(buffer.Take(0.3).empty());
  // Take returns nothing both for a sequence that waits and for one that is dropped; the negative
  // deadline shows that this one is gone.
  EXPECT_LT(buffer.Deadline(), 0);
  // Had CSI 1; stayed in the buffer, this b would have been read as its last byte and lost as
  // text.
  buffer.Add("b", 0.4);
  EXPECT_EQ(KeysOf(buffer.Take(0.4)), std::vector<Key>{CharKey('b')});
}

// A pause counts when a Take saw it, not when the clock has merely moved on between two reads. The
// first half never sees ESC quiet for 0.025 and gets Alt+x; the second does, and gets Escape and
// then x.
TEST(KeyBuffer, TellsASlowEscFromAltEvenWhenTakenLate) {
  KeyBuffer slow;
  slow.Add(Esc, 0.0);
  // TakeReady is given no time, so it hands out what the bytes alone decide and leaves the ESC
  // waiting.
  EXPECT_TRUE(slow.TakeReady().empty());
  slow.Take(0.01);     // seen quiet, but not for long enough
  slow.Add("x", 0.5);  // only now read: it may have waited unread since 0.01
  EXPECT_EQ(KeysOf(slow.Take(0.5)), std::vector<Key>{AltCharacterKey('x').value()});

  KeyBuffer seenQuiet;
  seenQuiet.Add(Esc, 0.0);
  // Seen quiet for 0.03, longer than 0.025, so the ESC is settled here and the x that follows can
  // no longer join it.
  EXPECT_EQ(KeysOf(seenQuiet.Take(0.03)), std::vector<Key>{keys::Escape});
  seenQuiet.Add("x", 0.5);
  EXPECT_EQ(KeysOf(seenQuiet.Take(0.5)), std::vector<Key>{CharKey('x')});
}

// A program busy for seconds (a full tone queue) reads a held key's
// sequences in pieces cut anywhere: with no pause ever seen, none of them
// falls apart into ESC and text, however late the pieces are read.
TEST(KeyBuffer, BytesThatWaitedUnreadAreNoPause) {
  const std::string held = Repeat(Csi + "C", 40);
  // Reads of 1 to 11 bytes cut the three-byte sequence at each of its places and also bring
  // several sequences at once.
  for (std::size_t cut = 1; cut < 12; ++cut) {
    KeyBuffer buffer;
    std::vector<Key> keys;
    double now = 0;
    for (std::size_t at = 0; at < held.size(); at += cut) {
      // substr stops at the end, so the last piece may be shorter: 120 bytes in reads of 7 are 17
      // whole ones and a single byte.
      buffer.Add(held.substr(at, cut), now);
      // Two seconds lie between the reads, far beyond both delays, but TakeReady must not take
      // them for a pause.
      for (const Key key : KeysOf(buffer.TakeReady())) keys.push_back(key);
      now += 2.0;  // busy between reads
    }
    // Collects whatever is left once the delays have passed; an ESC that had come loose would show
    // up here as a key too many.
    for (const Key key : KeysOf(buffer.Take(now))) keys.push_back(key);
    EXPECT_EQ(keys, std::vector<Key>(40, PcKey(NamedKey::Right))) << "reads of " << cut;
  }
}

// Feeds sequences that do not end for 2000 reads. The buffer may not grow with them, yet has to
// remember that it is inside one, so that the end gives one unknown key and the text after it is
// text.
TEST(KeyBuffer, ALongStringStaysBoundedAndEndsAsOneUnknownKey) {
  for (const std::string& opening : {Esc + "]", Esc + "P", Csi, Esc + Csi}) {
    SCOPED_TRACE(Readable(opening));
    // CSI, with or without an ESC before it, ends at a final byte such as m; the two string
    // openings end at ESC \.
    const std::string closing = opening.back() == '[' ? "m" : "\x1b\\";
    // Bytes that can go on for ever without ending the sequence: digits and semicolons are
    // parameters in a CSI, and x is plain content in a string.
    const std::string filler = opening.back() == '[' ? "1;" : "x";
    KeyBuffer buffer;
    buffer.Add(opening, 0);
    double now = 0;
    std::size_t largest = 0;
    for (int read = 0; read < 2000; ++read) {
      // 300 bytes a read for either filler, 150 times "1;" or 300 times x, so some 600,000 in all.
      // The clock moves one millisecond each time, which keeps the gaps far below the delays.
      buffer.Add(Repeat(filler, 300 / static_cast<int>(filler.size())), now += 0.001);
      EXPECT_TRUE(buffer.Take(now).empty());
      largest = std::max(largest, buffer.Pending());
    }
    // The 300 allow for one whole read on top of the limit.
    EXPECT_LE(largest, MaxSequenceBytes + 300);
    // The q comes in the same read as the end and must be neither swallowed with the sequence nor
    // lost.
    buffer.Add(closing + "q", now);
    const std::vector<Key> expected = {keys::Unknown, CharKey('q')};
    EXPECT_EQ(KeysOf(buffer.Take(now)), expected);
  }
}

TEST(KeyBuffer, ALongStringThatStallsIsDroppedAndTextAfterItIsText) {
  KeyBuffer buffer;
  buffer.Add(Esc + "]" + std::string(5000, 'x'), 0);
  // At 0.1 the string may still go on; at 0.3 its 0.2 has passed and it is dropped without giving
  // a key.
  EXPECT_TRUE(buffer.Take(0.1).empty());
  EXPECT_TRUE(buffer.Take(0.3).empty());
  // After the drop the buffer must no longer count itself inside the string, or these letters
  // would vanish as more of it.
  buffer.Add("ab", 1.0);
  EXPECT_EQ(KeysOf(buffer.Take(1.0)), (std::vector<Key>{CharKey('a'), CharKey('b')}));
}

TEST(KeyBuffer, DeadlineIsNowWhileAKeyIsReady) {
  KeyBuffer buffer;
  EXPECT_LT(buffer.Deadline(), 0);
  buffer.Add("a" + Esc, 3.0);
  // The a is already decided, so the deadline is the time of the read itself and a caller does not
  // sleep on it, although the ESC behind it still has to wait.
  EXPECT_DOUBLE_EQ(buffer.Deadline(), 3.0);
  EXPECT_EQ(KeysOf(buffer.Take(3.0)), std::vector<Key>{CharKey('a')});
  // With the a gone the ESC sets the deadline, counted from its arrival at 3.0.
  EXPECT_DOUBLE_EQ(buffer.Deadline(), 3.025);
  buffer.Clear();
  EXPECT_LT(buffer.Deadline(), 0);
  // Clear threw the waiting ESC away with its delay, so no Escape turns up however late Take is
  // called.
  EXPECT_TRUE(buffer.Take(10.0).empty());
}

}  // namespace
}  // namespace knoopspel
