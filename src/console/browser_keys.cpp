#include "console/browser_keys.h"

#include <optional>
#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace knoopspel {

namespace {

constexpr std::pair<std::string_view, NamedKey> NamedKeys[] = {
    {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},
    {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},
    {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},
    {"F10", NamedKey::F10},
    {"F11", NamedKey::F11},
    {"F12", NamedKey::F12},
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowRight", NamedKey::Right},
    {"ArrowLeft", NamedKey::Left},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},
    {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},
    {"Tab", NamedKey::Tab},
    {"Enter", NamedKey::Enter},
    {"Escape", NamedKey::Escape},
    {"Backspace", NamedKey::Backspace},
};

// The character of a name that is one character, in UTF-8.
std::optional<char32_t> OnlyCharacter(std::string_view name) {
  const utf8::Decoded first = utf8::DecodeFirst(name);
  if (first.kind != utf8::Decoded::Kind::Complete || first.length != name.size()) return std::nullopt;
  return first.character;
}

}  // namespace

Key KeyFromBrowser(std::string_view name, KeyModifiers modifiers) {
  if (modifiers.ctrl && modifiers.alt) modifiers.ctrl = modifiers.alt = false;
  for (const auto& [browserName, named] : NamedKeys)
    if (browserName == name) return PcKey(named, modifiers);
  const std::optional<char32_t> character = OnlyCharacter(name);
  if (!character) return {};
  const char ascii = *character < 0x80 ? static_cast<char>(*character) : '\0';
  if (modifiers.alt) return AltCharacterKey(ascii).value_or(Key{});
  if (modifiers.ctrl) return CtrlCharacterKey(ascii).value_or(Key{});
  if (const auto code = cp437::FromUnicode(*character)) return Key::Character(*code);
  return {};
}

}  // namespace knoopspel
