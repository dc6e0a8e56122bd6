/*
 * Pins the key codes that the screens compare against: first how a key value tells characters,
 * extended keys and no key apart, then the tables that turn named keys, Alt characters and Ctrl
 * letters into such values. The expected codes are written out here as numbers, so a slip in the
 * tables shows up instead of being compared with itself. Named keys always give a key, while the
 * two character functions give nothing for a character without a code.
 */
#include "console/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/keys.h"
#include "support/key_text.h"

namespace knoopspel {
namespace {

constexpr Key Ext(std::uint8_t scanCode) { return Key::Extended(scanCode); }
constexpr Key Char(std::uint8_t code) { return Key::Character(code); }

TEST(Key, ItsSignedNumberAsTheAnswerFieldReadsIt) {
  EXPECT_EQ(Key{}.Number(), 0);
  EXPECT_EQ(Char('a').Number(), 97);
  // Codes from 128 up must stay positive: read as a signed byte, 0x82 would give -126 and look
  // like an extended key.
  EXPECT_EQ(Char(0x82).Number(), 130);
  EXPECT_EQ(Char(0xFF).Number(), 255);
  EXPECT_EQ(Ext(59).Number(), -59);
  EXPECT_EQ(Ext(134).Number(), -134);
  EXPECT_EQ(Ext(255).Number(), -255);
}

// The kind is part of a key's identity, so 59 as a character and 59 as a scan code differ. A
// character of code 0 is still a key, which is why emptiness needs its own test.
TEST(Key, ACharacterIsNoExtendedKeyOfTheSameCode) {
  EXPECT_NE(Char(59), Ext(59));
  EXPECT_TRUE(Char(59).IsCharacter());
  EXPECT_FALSE(Char(59).IsExtended());
  EXPECT_TRUE(Ext(59).IsExtended());
  EXPECT_TRUE(Key{}.IsNone());
  EXPECT_FALSE(Char(0).IsNone());
  EXPECT_EQ(Key{}, Key{});
}

// The PC's codes for every named key: plain, with Shift, with Ctrl, with Alt.
struct Row {
  NamedKey key;
  Key plain, shift, ctrl, alt;
};

// F1 to F10 run on by one within each column, but F11 and F12 stand apart and go up by two per
// modifier: 133, 135, 137, 139. Shift leaves the arrows and the other navigation keys unchanged,
// and Enter, Escape and Backspace ignore all three modifiers.
const Row Rows[] = {
    {NamedKey::F1, Ext(59), Ext(84), Ext(94), Ext(104)},
    {NamedKey::F2, Ext(60), Ext(85), Ext(95), Ext(105)},
    {NamedKey::F3, Ext(61), Ext(86), Ext(96), Ext(106)},
    {NamedKey::F4, Ext(62), Ext(87), Ext(97), Ext(107)},
    {NamedKey::F5, Ext(63), Ext(88), Ext(98), Ext(108)},
    {NamedKey::F6, Ext(64), Ext(89), Ext(99), Ext(109)},
    {NamedKey::F7, Ext(65), Ext(90), Ext(100), Ext(110)},
    {NamedKey::F8, Ext(66), Ext(91), Ext(101), Ext(111)},
    {NamedKey::F9, Ext(67), Ext(92), Ext(102), Ext(112)},
    {NamedKey::F10, Ext(68), Ext(93), Ext(103), Ext(113)},
    {NamedKey::F11, Ext(133), Ext(135), Ext(137), Ext(139)},
    {NamedKey::F12, Ext(134), Ext(136), Ext(138), Ext(140)},
    {NamedKey::Left, Ext(75), Ext(75), Ext(115), Ext(155)},
    {NamedKey::Right, Ext(77), Ext(77), Ext(116), Ext(157)},
    {NamedKey::Up, Ext(72), Ext(72), Ext(141), Ext(152)},
    {NamedKey::Down, Ext(80), Ext(80), Ext(145), Ext(160)},
    {NamedKey::Home, Ext(71), Ext(71), Ext(119), Ext(151)},
    {NamedKey::End, Ext(79), Ext(79), Ext(117), Ext(159)},
    {NamedKey::PageUp, Ext(73), Ext(73), Ext(132), Ext(153)},
    {NamedKey::PageDown, Ext(81), Ext(81), Ext(118), Ext(161)},
    {NamedKey::Insert, Ext(82), Ext(82), Ext(146), Ext(162)},
    {NamedKey::Delete, Ext(83), Ext(83), Ext(147), Ext(163)},
    {NamedKey::Tab, Char(9), Ext(15), Ext(148), Ext(165)},
    {NamedKey::Enter, Char(13), Char(13), Char(13), Char(13)},
    {NamedKey::Escape, Char(27), Char(27), Char(27), Char(27)},
    {NamedKey::Backspace, Char(8), Char(8), Char(8), Char(8)},
};

TEST(PcKey, EveryNamedKeyWithEachModifier) {
  for (const Row& row : Rows) {
    SCOPED_TRACE(static_cast<int>(row.key));
    EXPECT_EQ(PcKey(row.key), row.plain);
    EXPECT_EQ(PcKey(row.key, {.shift = true}), row.shift);
    EXPECT_EQ(PcKey(row.key, {.ctrl = true}), row.ctrl);
    EXPECT_EQ(PcKey(row.key, {.alt = true}), row.alt);
  }
}

// F1 shows the order: with all three held it gives 104, the Alt code, and with Shift and Ctrl 94,
// the Ctrl code. Rows with equal columns, such as Enter, pass whatever the order.
TEST(PcKey, AltWinsOverCtrlAndCtrlOverShift) {
  for (const Row& row : Rows) {
    SCOPED_TRACE(static_cast<int>(row.key));
    EXPECT_EQ(PcKey(row.key, {true, true, true}), row.alt);
    EXPECT_EQ(PcKey(row.key, {false, true, true}), row.alt);
    EXPECT_EQ(PcKey(row.key, {true, false, true}), row.alt);
    EXPECT_EQ(PcKey(row.key, {true, true, false}), row.ctrl);
  }
}

TEST(PcKey, TheKeysTheScreensNameAreTheTablesPlainOnes) {
  EXPECT_EQ(PcKey(NamedKey::F1), keys::F1);
  // Function keys are numbered from 1, so 10 means F10.
  EXPECT_EQ(PcKey(FunctionKey(10)), keys::F10);
  EXPECT_EQ(PcKey(FunctionKey(12)), keys::F12);
  EXPECT_EQ(PcKey(NamedKey::Tab, {.shift = true}), keys::ShiftTab);
  EXPECT_EQ(PcKey(NamedKey::Enter), keys::Enter);
}

TEST(AltCharacterKey, TheScanCodeOfTheKeyTheCharacterIsOn) {
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // The codes of q, a and z; the rest of each row follows by position, so e, at index 2 of the
  // first row, is 16 + 2 = 18.
  const std::uint8_t firsts[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t at = 0; at < rows[row].size(); ++at) {
      const char letter = rows[row][at];
      SCOPED_TRACE(letter);
      const Key expected = Ext(static_cast<std::uint8_t>(firsts[row] + at));
      EXPECT_EQ(AltCharacterKey(letter), expected);
      // The capital must give the same code, since both are on one key.
      EXPECT_EQ(AltCharacterKey(static_cast<char>(letter - 'a' + 'A')), expected);
    }
  }
  for (char digit = '1'; digit <= '9'; ++digit)
    EXPECT_EQ(AltCharacterKey(digit), Ext(static_cast<std::uint8_t>(120 + digit - '1')));
  // Zero continues after 9, which has 128, as it does on the keyboard, so it cannot be computed as
  // a digit below 1.
  EXPECT_EQ(AltCharacterKey('0'), Ext(129));
  EXPECT_EQ(AltCharacterKey('-'), Ext(130));
  EXPECT_EQ(AltCharacterKey('='), Ext(131));
  // Where char is signed, '\x82' is negative, so this also covers a value below the ASCII range.
  for (const char other : {'\0', ' ', '.', '[', '_', '+', '\r', '\x82'})
    EXPECT_EQ(AltCharacterKey(other), std::nullopt) << int{other};
}

// The code is the letter's place in the alphabet, whatever its case: Y is the 25th letter and
// gives 25.
TEST(CtrlCharacterKey, ALetterBecomesItsControlCharacter) {
  EXPECT_EQ(CtrlCharacterKey('a'), Char(1));
  EXPECT_EQ(CtrlCharacterKey('Y'), Char(25));
  EXPECT_EQ(CtrlCharacterKey('y'), keys::CtrlY);
  EXPECT_EQ(CtrlCharacterKey('z'), Char(26));
  // '@' and '[' stand just before A and just after Z in ASCII, so they catch a range check that is
  // off by one.
  for (const char other : {'\0', '1', '@', '[', ' ', '\x82'})
    EXPECT_EQ(CtrlCharacterKey(other), std::nullopt) << int{other};
}

}  // namespace
}  // namespace knoopspel
