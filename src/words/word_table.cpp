#include "words/word_table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace knoopspel {

namespace {

constexpr std::string_view BuiltInList[] = {
#include "words/word_list.inc"
};
static_assert(std::size(BuiltInList) == std::size_t{3} * 239, "three words for each of the 239 combinations");

// The program keeps the list as its words one after the other, each ended
// by a zero, rather than as a table of where each word stands: half the
// bytes, which the page has to load.
constexpr std::size_t PackedSize = [] {
  std::size_t size = 0;
  for (std::string_view word : BuiltInList) size += word.size() + 1;
  return size;
}();

constexpr std::array<char, PackedSize> PackedList = [] {
  std::array<char, PackedSize> packed{};
  std::size_t at = 0;
  for (std::string_view word : BuiltInList) {
    for (char c : word) packed[at++] = c;
    packed[at++] = '\0';
  }
  return packed;
}();

}  // namespace

void LoadWords(WordTable& table) {
  table.ComboCount = 239;
  const char* next = PackedList.data();
  for (int row = 1; row <= table.ComboCount; ++row)
    for (auto& cell : table.cells[row]) {
      cell = next;
      next += cell.size() + 1;
    }
}

}  // namespace knoopspel
