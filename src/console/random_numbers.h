#pragma once
#include <cstdint>
#include <random>

namespace knoopspel {

// Uniform numbers in [0, 1) built from 53 random bits, so 1.0 never comes
// out and 1 + floor(n * r) stays within 1..n for any count n.
class RandomNumbers {
 public:
  RandomNumbers() { Seed(0); }
  void Seed(double seed);
  double Next();

 private:
  std::mt19937_64 engine_;
};

}  // namespace knoopspel
