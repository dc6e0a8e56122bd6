#include "console/browser_keys.h"

#include <optional>
#include <utility>

#include "console/cp437.h"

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
  if (name.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(name[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || name.size() != length) return std::nullopt;
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t at = 1; at < length; ++at) {
    const auto next = static_cast<unsigned char>(name[at]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (next & 0x3F);
  }
  return character;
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
