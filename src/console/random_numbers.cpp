#include "console/random_numbers.h"

#include <bit>

namespace knoopspel {

void RandomNumbers::Seed(double seed) { engine_.seed(std::bit_cast<std::uint64_t>(seed)); }

double RandomNumbers::Next() {
  constexpr double unit = 1.0 / 9007199254740992.0;  // 2^-53
  return static_cast<double>(engine_() >> 11) * unit;
}

}  // namespace knoopspel
