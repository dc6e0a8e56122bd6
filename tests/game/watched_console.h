#pragma once
// A virtual console that lets a test look at the screen each time the
// program polls the keyboard, and react to it with scripted keys.
#include <functional>

#include "virtual/virtual_console.h"

namespace knoopspel::testing {

class WatchedConsole : public VirtualConsole {
 public:
  using VirtualConsole::VirtualConsole;

  // Runs before every ReadKey, with the screen as the program left it.
  std::function<void(WatchedConsole&)> onReadKey;

  Key ReadKey() override {
    if (onReadKey) onReadKey(*this);
    return VirtualConsole::ReadKey();
  }
};

}  // namespace knoopspel::testing
