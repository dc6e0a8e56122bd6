/*
 * Checks the steps that turn SDL input and start options into what the program acts on, as plain
 * function calls with no window opened. A key press goes through KeyFromSdl and typed text through
 * KeysFromText. A plain letter gives no key in the first and one key in the second, so the two
 * must agree on who delivers a character, or it would be typed twice or not at all. The rest
 * covers ParseCommandLine, whose front end may stay Automatic, and ChooseFrontEnd, which settles
 * that value from the terminal and display at hand.
 */
#include "window/window_keys.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/pc_keys.h"
#include "shell/command_line.h"
#include "support/key_text.h"

namespace knoopspel {
namespace {

using Kind = WindowKey::Kind;

// The flags stand in the order Shift, Ctrl, Alt, so CtrlAlt sets the last two.
constexpr KeyModifiers Shift{true, false, false}, Ctrl{false, true, false}, Alt{false, false, true},
    CtrlAlt{false, true, true}, ShiftCtrl{true, true, false};

Key Char(char c) { return testing::CharKey(c); }

// SDL's keys and modifiers as the named keys and modifiers of the PC key
// table, which gives their codes.
TEST(KeyFromSdl, NamesTheKeyAndWhatIsHeld) {
  struct Case {
    SDL_Keycode key;
    // A mask of KMOD_ bits. KMOD_SHIFT and KMOD_CTRL hold both the left and the right bit, so rows
    // with them stand for both keys held down.
    unsigned modifiers;
    Kind kind;
    // Key{} in rows whose kind carries no key; it is compared there too, so the key must stay at
    // its default.
    Key expected;
  };
  // Right Alt alone counts as Alt, as the keypad Enter row shows; only together with KMOD_MODE is
  // it AltGr. With a character, Alt wins over Ctrl: Alt+Ctrl+M gives the key of Alt+M, while F3
  // keeps both modifiers. Shift changes nothing in Ctrl+A, and Ctrl+C is an interrupt instead of a
  // key.
  const Case cases[] = {
      {SDLK_F1, 0, Kind::Key, PcKey(NamedKey::F1)},
      {SDLK_F10, KMOD_LSHIFT, Kind::Key, PcKey(NamedKey::F10, Shift)},
      {SDLK_F2, KMOD_LCTRL, Kind::Key, PcKey(NamedKey::F2, Ctrl)},
      {SDLK_F3, KMOD_LALT | KMOD_LCTRL, Kind::Key, PcKey(NamedKey::F3, CtrlAlt)},
      {SDLK_F11, 0, Kind::Key, PcKey(NamedKey::F11)},
      {SDLK_F12, KMOD_RSHIFT, Kind::Key, PcKey(NamedKey::F12, Shift)},
      {SDLK_F12, KMOD_RCTRL | KMOD_SHIFT, Kind::Key, PcKey(NamedKey::F12, ShiftCtrl)},
      {SDLK_F11, KMOD_LALT, Kind::Key, PcKey(NamedKey::F11, Alt)},
      {SDLK_F5, KMOD_RALT | KMOD_MODE, Kind::Key, PcKey(NamedKey::F5)},  // AltGr is not Alt
      {SDLK_LEFT, 0, Kind::Key, PcKey(NamedKey::Left)},
      {SDLK_RIGHT, KMOD_SHIFT, Kind::Key, PcKey(NamedKey::Right, Shift)},
      {SDLK_UP, KMOD_CTRL, Kind::Key, PcKey(NamedKey::Up, Ctrl)},
      {SDLK_DOWN, KMOD_LALT, Kind::Key, PcKey(NamedKey::Down, Alt)},
      {SDLK_HOME, 0, Kind::Key, PcKey(NamedKey::Home)},
      {SDLK_END, KMOD_CTRL, Kind::Key, PcKey(NamedKey::End, Ctrl)},
      {SDLK_PAGEUP, KMOD_CTRL, Kind::Key, PcKey(NamedKey::PageUp, Ctrl)},
      {SDLK_PAGEDOWN, KMOD_LALT, Kind::Key, PcKey(NamedKey::PageDown, Alt)},
      {SDLK_INSERT, 0, Kind::Key, PcKey(NamedKey::Insert)},
      {SDLK_DELETE, KMOD_CTRL, Kind::Key, PcKey(NamedKey::Delete, Ctrl)},
      {SDLK_KP_7, 0, Kind::Key, PcKey(NamedKey::Home)},  // the keypad without Num Lock
      {SDLK_KP_9, KMOD_CTRL, Kind::Key, PcKey(NamedKey::PageUp, Ctrl)},
      {SDLK_KP_PERIOD, 0, Kind::Key, PcKey(NamedKey::Delete)},
      {SDLK_KP_7, KMOD_NUM, Kind::None, Key{}},  // with it: the digit comes as text
      {SDLK_RETURN, 0, Kind::Key, PcKey(NamedKey::Enter)},
      {SDLK_RETURN, KMOD_CTRL, Kind::Key, PcKey(NamedKey::Enter, Ctrl)},
      {SDLK_KP_ENTER, KMOD_NUM, Kind::Key, PcKey(NamedKey::Enter)},
      {SDLK_RETURN, KMOD_LALT, Kind::ToggleFullScreen, Key{}},
      {SDLK_KP_ENTER, KMOD_RALT, Kind::ToggleFullScreen, Key{}},
      {SDLK_ESCAPE, 0, Kind::Key, PcKey(NamedKey::Escape)},
      {SDLK_BACKSPACE, KMOD_LALT, Kind::Key, PcKey(NamedKey::Backspace, Alt)},
      {SDLK_TAB, 0, Kind::Key, PcKey(NamedKey::Tab)},
      {SDLK_TAB, KMOD_SHIFT, Kind::Key, PcKey(NamedKey::Tab, Shift)},
      {SDLK_TAB, KMOD_CTRL, Kind::Key, PcKey(NamedKey::Tab, Ctrl)},
      {SDLK_TAB, KMOD_LALT, Kind::Key, PcKey(NamedKey::Tab, Alt)},
      {SDLK_c, KMOD_LCTRL, Kind::Interrupt, Key{}},
      {SDLK_y, KMOD_RCTRL, Kind::Key, CtrlCharacterKey('y').value()},
      {SDLK_a, KMOD_LCTRL | KMOD_SHIFT, Kind::Key, CtrlCharacterKey('a').value()},
      {SDLK_1, KMOD_LCTRL, Kind::None, Key{}},
      {SDLK_q, KMOD_LALT, Kind::Key, AltCharacterKey('q').value()},
      {SDLK_m, KMOD_LALT | KMOD_LCTRL, Kind::Key, AltCharacterKey('m').value()},
      {SDLK_0, KMOD_LALT, Kind::Key, AltCharacterKey('0').value()},
      {SDLK_EQUALS, KMOD_LALT, Kind::Key, AltCharacterKey('=').value()},
      {SDLK_PERIOD, KMOD_LALT, Kind::None, Key{}},
      {SDLK_a, 0, Kind::None, Key{}},  // letters come as text
      {SDLK_a, KMOD_SHIFT, Kind::None, Key{}},
      {SDLK_e, KMOD_RALT | KMOD_MODE, Kind::None, Key{}},  // AltGr types a character
  };
  for (const Case& c : cases) {
    const WindowKey key = KeyFromSdl(c.key, c.modifiers);
    EXPECT_EQ(key.kind, c.kind) << "key " << c.key << " mod " << c.modifiers;
    EXPECT_EQ(key.key, c.expected) << "key " << c.key << " mod " << c.modifiers;
  }
}

TEST(KeyFromSdl, AltWithACharacterSwallowsItsTextAndAltGrDoesNot) {
  EXPECT_TRUE(KeyFromSdl(SDLK_q, KMOD_LALT).swallowsText);
  // Alt with a full stop has no key of its own, yet its text is swallowed: the flag does not
  // depend on the kind.
  EXPECT_TRUE(KeyFromSdl(SDLK_PERIOD, KMOD_LALT).swallowsText);
  EXPECT_FALSE(KeyFromSdl(SDLK_q, 0).swallowsText);
  EXPECT_FALSE(KeyFromSdl(SDLK_q, KMOD_RALT | KMOD_MODE).swallowsText);
  // F1 types no character, so there is no text to swallow even with Alt held.
  EXPECT_FALSE(KeyFromSdl(SDLK_F1, KMOD_LALT).swallowsText);
}

// The expected numbers are code page 437 codes, not Unicode ones: é is 233 in Unicode and 130
// here.
TEST(KeysFromText, CharactersOfCodePage437OneKeyEach) {
  EXPECT_EQ(KeysFromText("aZ 9"), (std::vector<Key>{Char('a'), Char('Z'), Char(' '), Char('9')}));
  // é 130, ß 225, € has no code, ü 129.
  EXPECT_EQ(KeysFromText("\xC3\xA9\xC3\x9F\xE2\x82\xAC\xC3\xBC"),
            (std::vector<Key>{Key::Character(130), Key::Character(225), Key::Character(129)}));
  EXPECT_EQ(KeysFromText("\xF0\x9F\x98\x80x"), (std::vector<Key>{Char('x')}));  // an emoji is dropped
  // A continuation byte with no lead byte before it, then a lead byte with nothing after it.
  EXPECT_EQ(KeysFromText("\xA9\xC3"), (std::vector<Key>{}));                    // broken UTF-8
}

// Text input is whole: what is broken or cut short is dropped, and the
// characters after it are typed.
TEST(KeysFromText, DropsBrokenCharactersAndGoesOn) {
  // Decoded carelessly, C0 adds nothing and AF leaves 2F, which is '/'; both bytes must go without
  // a key.
  EXPECT_EQ(KeysFromText("a\xC0\xAFz"), (std::vector<Key>{Char('a'), Char('z')}));  // an overlong '/'
  // E2 announces three bytes but only one continuation follows; the x ends the broken character
  // and must not be taken as its third byte.
  EXPECT_EQ(KeysFromText("\xE2\x82x\xC3\xA9"), (std::vector<Key>{Char('x'), Key::Character(130)}));
  EXPECT_EQ(KeysFromText("x\xE2\x82"), (std::vector<Key>{Char('x')}));
}

TEST(CommandLine, WindowTerminalAndAspect) {
  EXPECT_EQ(ParseCommandLine({"--window"}).frontEnd, FrontEnd::Window);
  EXPECT_EQ(ParseCommandLine({"--terminal"}).frontEnd, FrontEnd::Terminal);
  EXPECT_EQ(ParseCommandLine({}).frontEnd, FrontEnd::Automatic);
  const CommandLine both = ParseCommandLine({"--aspect", "--window", "--mono"});
  EXPECT_EQ(both.action, CommandLine::Action::Play);
  EXPECT_TRUE(both.crtAspect);
  EXPECT_TRUE(both.mono);
  // Repeating the same front end is no conflict; only two different ones are.
  EXPECT_EQ(ParseCommandLine({"--window", "--window"}).action, CommandLine::Action::Play);
  const CommandLine conflict = ParseCommandLine({"--window", "--terminal"});
  EXPECT_EQ(conflict.action, CommandLine::Action::Usage);
  EXPECT_EQ(conflict.problem, "--window and --terminal exclude each other");
}

TEST(ChooseFrontEnd, AskedElseTerminalElseDisplayElseNothing) {
  struct Case {
    FrontEnd asked;
    bool terminal, display;
    FrontEnd chosen;
  };
  // With Automatic a terminal wins over a display, and Automatic as the result means that neither
  // is there. A front end asked for by name is kept even when its terminal or display is absent.
  const Case cases[] = {
      {FrontEnd::Automatic, true, true, FrontEnd::Terminal}, {FrontEnd::Automatic, true, false, FrontEnd::Terminal},
      {FrontEnd::Automatic, false, true, FrontEnd::Window},  {FrontEnd::Automatic, false, false, FrontEnd::Automatic},
      {FrontEnd::Window, true, false, FrontEnd::Window},     {FrontEnd::Terminal, false, true, FrontEnd::Terminal},
  };
  // A failure prints terminal and display as two digits, 10 for a terminal without a display.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFrontEnd(c.asked, c.terminal, c.display), c.chosen) << c.terminal << c.display;
}

}  // namespace
}  // namespace knoopspel
