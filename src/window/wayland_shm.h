#pragma once
// The window's pixels on Wayland, handed to the compositor in buffers of
// shared memory attached to SDL's own surface, each commit marking only the
// rectangle that changed. Through SDL's renderer every change would draw
// the whole drawable again in OpenGL; on a display without a GPU (Mesa's
// llvmpipe) that is a third of a core for a blinking cursor at scale 2.
//
// libwayland-client is the one SDL has loaded; its functions are looked up
// there, never loaded here, and the few requests are made by their numbers
// in the core protocol.
#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_display;
struct wl_surface;

namespace knoopspel {

class WaylandShm {
 public:
  // Null where libwayland-client has not been loaded, lacks a function or
  // the compositor offers no wl_shm.
  static std::unique_ptr<WaylandShm> Open(wl_display* display, wl_surface* surface);
  ~WaylandShm();
  WaylandShm(const WaylandShm&) = delete;
  WaylandShm& operator=(const WaylandShm&) = delete;

  // Shows `rects` of `frame` (width x height pixels, 0xAARRGGBB, rows one
  // after another): copied into a buffer the compositor has let go of,
  // attached and committed with them as its damage. A new size drops the
  // buffers of the old one.
  void Show(const std::uint32_t* frame, int width, int height, const SDL_Rect* rects, int count);

  struct Functions;
  struct Buffer;

 private:
  WaylandShm(const Functions& functions, wl_display* display, wl_surface* surface, void* shm);
  Buffer* FreeBuffer(int width, int height);
  void DropBuffers();

  const Functions& f_;
  wl_display* display_;
  wl_surface* surface_;
  void* shm_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  int width_ = 0, height_ = 0;
  SDL_Rect unshown_{};  // changed since the last commit, waiting for a buffer
};

}  // namespace knoopspel
