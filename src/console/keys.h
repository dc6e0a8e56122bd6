#pragma once
// Keys as the screens read them: "" when none waits, one character, or an
// extended key of two characters, a zero byte followed by its PC scan code.
#include <cstdint>
#include <string>

namespace knoopspel::keys {

inline std::string Extended(std::uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

inline bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
inline constexpr char Enter = 13;
inline constexpr char CtrlY = 25;
inline constexpr char Escape = 27;

// Scan codes.
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;  // F2..F10 follow: 60..68
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PageUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PageDown = 81;
inline constexpr std::uint8_t Insert = 82;
inline constexpr std::uint8_t Delete = 83;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
// A complete escape sequence that no table names: read as one key that no
// screen accepts.
inline constexpr std::uint8_t Unknown = 255;

}  // namespace knoopspel::keys
