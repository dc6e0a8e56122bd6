#include "words/word_table.h"

#include <cstddef>
#include <iterator>
#include <string_view>

namespace knoopspel {

namespace {
constexpr std::string_view BuiltInList[] = {
#include "words/word_list.inc"
};
static_assert(std::size(BuiltInList) == std::size_t{3} * 239, "three words for each of the 239 combinations");
}  // namespace

void LoadWords(WordTable& table) {
  table.ComboCount = 239;
  const std::string_view* next = BuiltInList;
  for (int row = 1; row <= table.ComboCount; ++row)
    for (auto& cell : table.cells[row]) cell = *next++;
}

}  // namespace knoopspel
