#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace knoopspel {

// Why the window could not open, for stderr: what() is the English text as
// the translation catalogue (po/) has it, `%s` standing for `detail` (SDL's
// or the system's own words, which stay as they are).
struct WindowUnavailable : std::runtime_error {
  explicit WindowUnavailable(const char* text, std::string filling = {})
      : std::runtime_error(text), detail(std::move(filling)) {}
  std::string detail;
};

}  // namespace knoopspel
