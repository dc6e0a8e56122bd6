#include "window/window_keys.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "shell/command_line.h"

namespace knoopspel {
namespace {

using Kind = WindowKey::Kind;

std::string Ext(int code) { return keys::Extended(static_cast<std::uint8_t>(code)); }

TEST(KeyFromSdl, PcCodesAndExtendedKeysWithTheirModifiers) {
  struct Case {
    SDL_Keycode key;
    unsigned modifiers;
    Kind kind;
    std::string expected;
  };
  const Case cases[] = {
      {SDLK_F1, 0, Kind::Key, Ext(59)},
      {SDLK_F10, KMOD_LSHIFT, Kind::Key, Ext(93)},
      {SDLK_F2, KMOD_LCTRL, Kind::Key, Ext(95)},
      {SDLK_F3, KMOD_LALT | KMOD_LCTRL, Kind::Key, Ext(106)},  // Alt wins over Ctrl
      {SDLK_F11, 0, Kind::Key, Ext(133)},
      {SDLK_F12, KMOD_RSHIFT, Kind::Key, Ext(136)},
      {SDLK_F12, KMOD_RCTRL | KMOD_SHIFT, Kind::Key, Ext(138)},
      {SDLK_F11, KMOD_LALT, Kind::Key, Ext(139)},
      {SDLK_LEFT, 0, Kind::Key, Ext(75)},
      {SDLK_RIGHT, KMOD_SHIFT, Kind::Key, Ext(77)},
      {SDLK_UP, KMOD_CTRL, Kind::Key, Ext(141)},
      {SDLK_DOWN, KMOD_LALT, Kind::Key, Ext(160)},
      {SDLK_HOME, 0, Kind::Key, Ext(71)},
      {SDLK_END, KMOD_CTRL, Kind::Key, Ext(117)},
      {SDLK_PAGEUP, KMOD_CTRL, Kind::Key, Ext(132)},
      {SDLK_PAGEDOWN, KMOD_LALT, Kind::Key, Ext(161)},
      {SDLK_INSERT, 0, Kind::Key, Ext(82)},
      {SDLK_DELETE, KMOD_CTRL, Kind::Key, Ext(147)},
      {SDLK_KP_7, 0, Kind::Key, Ext(71)},  // the keypad without Num Lock
      {SDLK_KP_PERIOD, 0, Kind::Key, Ext(83)},
      {SDLK_KP_7, KMOD_NUM, Kind::None, ""},  // with it: the digit comes as text
      {SDLK_RETURN, 0, Kind::Key, "\r"},
      {SDLK_KP_ENTER, KMOD_NUM, Kind::Key, "\r"},
      {SDLK_RETURN, KMOD_LALT, Kind::ToggleFullScreen, ""},
      {SDLK_ESCAPE, 0, Kind::Key, "\x1b"},
      {SDLK_BACKSPACE, 0, Kind::Key, "\b"},
      {SDLK_TAB, 0, Kind::Key, "\t"},
      {SDLK_TAB, KMOD_SHIFT, Kind::Key, Ext(15)},
      {SDLK_TAB, KMOD_CTRL, Kind::Key, Ext(148)},
      {SDLK_TAB, KMOD_LALT, Kind::Key, Ext(165)},
      {SDLK_c, KMOD_LCTRL, Kind::Interrupt, ""},
      {SDLK_y, KMOD_RCTRL, Kind::Key, "\x19"},
      {SDLK_q, KMOD_LALT, Kind::Key, Ext(16)},
      {SDLK_l, KMOD_LALT, Kind::Key, Ext(38)},
      {SDLK_m, KMOD_LALT, Kind::Key, Ext(50)},
      {SDLK_0, KMOD_LALT, Kind::Key, Ext(129)},
      {SDLK_EQUALS, KMOD_LALT, Kind::Key, Ext(131)},
      {SDLK_a, 0, Kind::None, ""},  // letters come as text
      {SDLK_a, KMOD_SHIFT, Kind::None, ""},
      {SDLK_e, KMOD_RALT | KMOD_MODE, Kind::None, ""},  // AltGr types a character
  };
  for (const Case& c : cases) {
    const WindowKey key = KeyFromSdl(c.key, c.modifiers);
    EXPECT_EQ(key.kind, c.kind) << "key " << c.key << " mod " << c.modifiers;
    EXPECT_EQ(key.key, c.expected) << "key " << c.key << " mod " << c.modifiers;
  }
}

TEST(KeyFromSdl, AltWithACharacterSwallowsItsTextAndAltGrDoesNot) {
  EXPECT_TRUE(KeyFromSdl(SDLK_q, KMOD_LALT).swallowsText);
  EXPECT_TRUE(KeyFromSdl(SDLK_PERIOD, KMOD_LALT).swallowsText);
  EXPECT_FALSE(KeyFromSdl(SDLK_q, 0).swallowsText);
  EXPECT_FALSE(KeyFromSdl(SDLK_q, KMOD_RALT | KMOD_MODE).swallowsText);
  EXPECT_FALSE(KeyFromSdl(SDLK_F1, KMOD_LALT).swallowsText);
}

TEST(KeysFromText, CharactersOfCodePage437OneKeyEach) {
  EXPECT_EQ(KeysFromText("aZ 9"), (std::vector<std::string>{"a", "Z", " ", "9"}));
  // é 130, ß 225, € has no code, ü 129.
  EXPECT_EQ(KeysFromText("\xC3\xA9\xC3\x9F\xE2\x82\xAC\xC3\xBC"), (std::vector<std::string>{"\x82", "\xE1", "\x81"}));
  EXPECT_EQ(KeysFromText("\xF0\x9F\x98\x80x"), (std::vector<std::string>{"x"}));  // an emoji is dropped
  EXPECT_EQ(KeysFromText("\xA9\xC3"), (std::vector<std::string>{}));              // broken UTF-8
}

TEST(CommandLine, WindowTerminalAndAspect) {
  EXPECT_EQ(ParseCommandLine({"--window"}).frontEnd, FrontEnd::Window);
  EXPECT_EQ(ParseCommandLine({"--terminal"}).frontEnd, FrontEnd::Terminal);
  EXPECT_EQ(ParseCommandLine({}).frontEnd, FrontEnd::Automatic);
  const CommandLine both = ParseCommandLine({"--aspect", "--window", "--mono"});
  EXPECT_EQ(both.action, CommandLine::Action::Play);
  EXPECT_TRUE(both.crtAspect);
  EXPECT_TRUE(both.mono);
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
  const Case cases[] = {
      {FrontEnd::Automatic, true, true, FrontEnd::Terminal}, {FrontEnd::Automatic, true, false, FrontEnd::Terminal},
      {FrontEnd::Automatic, false, true, FrontEnd::Window},  {FrontEnd::Automatic, false, false, FrontEnd::Automatic},
      {FrontEnd::Window, true, false, FrontEnd::Window},     {FrontEnd::Terminal, false, true, FrontEnd::Terminal},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFrontEnd(c.asked, c.terminal, c.display), c.chosen) << c.terminal << c.display;
}

}  // namespace
}  // namespace knoopspel
