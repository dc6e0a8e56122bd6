#pragma once
// Counts the windows that come on an X display's screen: each top-level
// window mapped while the watcher is open, as a desktop sees them.
#include <memory>
#include <string>

namespace knoopspel {

class WindowMaps {
 public:
  // `display`: ":N". Watches from here on.
  explicit WindowMaps(const std::string& display);
  ~WindowMaps();
  WindowMaps(const WindowMaps&) = delete;
  WindowMaps& operator=(const WindowMaps&) = delete;

  bool Watching() const;
  // The distinct windows mapped so far (a window mapped again counts once).
  int Windows();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace knoopspel
