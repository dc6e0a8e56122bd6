#include "window/window_maps.h"

#include <X11/Xlib.h>

#include <set>

namespace knoopspel {

struct WindowMaps::Connection {
  Display* display = nullptr;
  std::set<Window> mapped;
};

WindowMaps::WindowMaps(const std::string& display) : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(display.c_str());
  if (connection_->display == nullptr) return;
  XSelectInput(connection_->display, DefaultRootWindow(connection_->display), SubstructureNotifyMask);
  XSync(connection_->display, False);
}

WindowMaps::~WindowMaps() {
  if (connection_->display != nullptr) XCloseDisplay(connection_->display);
}

bool WindowMaps::Watching() const { return connection_->display != nullptr; }

int WindowMaps::Windows() {
  Display* display = connection_->display;
  if (display == nullptr) return 0;
  XSync(display, False);  // every map the server has made by now is queued
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) connection_->mapped.insert(event.xmap.window);
  }
  return static_cast<int>(connection_->mapped.size());
}

}  // namespace knoopspel
