#pragma once
// The game's word material: 239 combinations of a prefix, a common part and
// a suffix, such that prefix + common part and common part + suffix are both
// Dutch compound words (POLITIE AGENT SCHAP).
#include <array>
#include <string>

namespace knoopspel {

inline constexpr int PrefixColumn = 0;
inline constexpr int CommonColumn = 1;
inline constexpr int SuffixColumn = 2;

struct WordTable {
  // Rows 1-239 hold the combinations; row 0 stays empty.
  std::array<std::array<std::string, 3>, 240> cells;
  int ComboCount = 0;
};

// Fills the table from the built-in list.
void LoadWords(WordTable& table);

}  // namespace knoopspel
