#include "window/wayland_shm.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace knoopspel {

namespace {

struct wl_proxy;
using Interface = const void;  // a wl_interface; its first member is its name

// Requests by their numbers in the core protocol (wayland.xml).
constexpr std::uint32_t DisplayGetRegistry = 1, RegistryBind = 0, ShmCreatePool = 0, PoolCreateBuffer = 0,
                        PoolDestroy = 1, BufferDestroy = 0, SurfaceAttach = 1, SurfaceDamage = 2, SurfaceCommit = 6,
                        SurfaceDamageBuffer = 9;
constexpr std::uint32_t DamageBufferSince = 4;  // wl_surface's version
constexpr std::uint32_t FormatXrgb8888 = 1;     // wl_shm's format: 0xXXRRGGBB in native order
constexpr std::uint32_t MarshalDestroy = 1;     // WL_MARSHAL_FLAG_DESTROY
constexpr std::size_t MostBuffers = 4;          // beyond these a change waits for one let go of

const char* NameOf(Interface* interface) { return *static_cast<const char* const*>(interface); }

SDL_Rect Around(SDL_Rect a, SDL_Rect b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return SDL_Rect{x, y, right - x, bottom - y};
}

}  // namespace

struct WaylandShm::Functions {
  wl_proxy* (*marshalFlags)(wl_proxy*, std::uint32_t, Interface*, std::uint32_t, std::uint32_t, ...) = nullptr;
  int (*addListener)(wl_proxy*, void (**)(), void*) = nullptr;
  std::uint32_t (*getVersion)(wl_proxy*) = nullptr;
  void (*destroy)(wl_proxy*) = nullptr;
  int (*roundtrip)(wl_display*) = nullptr;
  int (*flush)(wl_display*) = nullptr;
  Interface* registry = nullptr;
  Interface* shm = nullptr;
  Interface* pool = nullptr;
  Interface* buffer = nullptr;
};

struct WaylandShm::Buffer {
  wl_proxy* proxy = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  bool busy = false;  // attached and not yet let go of by the compositor
  SDL_Rect stale{};   // what changed since this buffer last had the frame
};

namespace {

// The functions of the loaded libwayland-client, or null.
const WaylandShm::Functions* LoadedFunctions() {
  static const WaylandShm::Functions* const loaded = []() -> const WaylandShm::Functions* {
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    static WaylandShm::Functions f;
    const auto find = [&](auto& member, const char* name) {
      member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(dlsym(library, name));
      return member != nullptr;
    };
    const bool all = find(f.marshalFlags, "wl_proxy_marshal_flags") && find(f.addListener, "wl_proxy_add_listener") &&
                     find(f.getVersion, "wl_proxy_get_version") && find(f.destroy, "wl_proxy_destroy") &&
                     find(f.roundtrip, "wl_display_roundtrip") && find(f.flush, "wl_display_flush") &&
                     find(f.registry, "wl_registry_interface") && find(f.shm, "wl_shm_interface") &&
                     find(f.pool, "wl_shm_pool_interface") && find(f.buffer, "wl_buffer_interface");
    dlclose(library);  // SDL keeps its own reference
    return all ? &f : nullptr;
  }();
  return loaded;
}

struct Found {
  const WaylandShm::Functions* f;
  wl_proxy* registry;
  wl_proxy* shm = nullptr;
};

void OnGlobal(void* data, wl_proxy* /*registry*/, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto& found = *static_cast<Found*>(data);
  if (found.shm != nullptr || std::strcmp(interface, NameOf(found.f->shm)) != 0) return;
  found.shm =
      found.f->marshalFlags(found.registry, RegistryBind, found.f->shm, 1, 0, name, NameOf(found.f->shm), 1u, nullptr);
}

void OnGlobalRemove(void* /*data*/, wl_proxy* /*registry*/, std::uint32_t /*name*/) {}

void OnRelease(void* data, wl_proxy* /*buffer*/) { static_cast<WaylandShm::Buffer*>(data)->busy = false; }

}  // namespace

std::unique_ptr<WaylandShm> WaylandShm::Open(wl_display* display, wl_surface* surface) {
  const Functions* f = LoadedFunctions();
  if (f == nullptr || display == nullptr || surface == nullptr) return nullptr;
  auto* displayProxy = reinterpret_cast<wl_proxy*>(display);
  Found found{f,
              f->marshalFlags(displayProxy, DisplayGetRegistry, f->registry, f->getVersion(displayProxy), 0, nullptr)};
  if (found.registry == nullptr) return nullptr;
  static void (*registryListener[])() = {reinterpret_cast<void (*)()>(OnGlobal),
                                         reinterpret_cast<void (*)()>(OnGlobalRemove)};
  f->addListener(found.registry, registryListener, &found);
  f->roundtrip(display);
  f->destroy(found.registry);
  if (found.shm == nullptr) return nullptr;
  return std::unique_ptr<WaylandShm>(new WaylandShm(*f, display, surface, found.shm));
}

WaylandShm::WaylandShm(const Functions& functions, wl_display* display, wl_surface* surface, void* shm)
    : f_(functions), display_(display), surface_(surface), shm_(shm) {}

WaylandShm::~WaylandShm() {
  DropBuffers();
  f_.destroy(static_cast<wl_proxy*>(shm_));
}

void WaylandShm::DropBuffers() {
  for (const auto& buffer : buffers_) {
    f_.marshalFlags(buffer->proxy, BufferDestroy, nullptr, f_.getVersion(buffer->proxy), MarshalDestroy);
    munmap(buffer->pixels, buffer->bytes);
  }
  buffers_.clear();
}

WaylandShm::Buffer* WaylandShm::FreeBuffer(int width, int height) {
  if (width != width_ || height != height_) {
    DropBuffers();
    width_ = width;
    height_ = height;
  }
  for (const auto& buffer : buffers_)
    if (!buffer->busy) return buffer.get();
  if (buffers_.size() >= MostBuffers) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  const int fd = memfd_create("knoopspel-window", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* pixels = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto* shm = static_cast<wl_proxy*>(shm_);
  wl_proxy* pool = f_.marshalFlags(shm, ShmCreatePool, f_.pool, f_.getVersion(shm), 0, nullptr, fd,
                                   static_cast<std::int32_t>(bytes));
  close(fd);  // the request has taken its copy
  auto buffer = std::make_unique<Buffer>();
  buffer->proxy = f_.marshalFlags(pool, PoolCreateBuffer, f_.buffer, f_.getVersion(pool), 0, nullptr, 0, width, height,
                                  width * 4, FormatXrgb8888);
  f_.marshalFlags(pool, PoolDestroy, nullptr, f_.getVersion(pool), MarshalDestroy);
  buffer->pixels = static_cast<std::uint32_t*>(pixels);
  buffer->bytes = bytes;
  buffer->stale = SDL_Rect{0, 0, width, height};
  static void (*bufferListener[])() = {reinterpret_cast<void (*)()>(OnRelease)};
  f_.addListener(buffer->proxy, bufferListener, buffer.get());
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void WaylandShm::Show(const std::uint32_t* frame, int width, int height, const SDL_Rect* rects, int count) {
  Buffer* buffer = FreeBuffer(width, height);
  SDL_Rect around{};
  for (int i = 0; i < count; ++i) around = Around(around, rects[i]);
  for (const auto& each : buffers_) each->stale = Around(each->stale, around);
  // With every buffer still the compositor's, the change waits, noted in
  // each buffer's stale rectangle, and shows with the next one.
  if (buffer == nullptr) {
    unshown_ = Around(unshown_, around);
    return;
  }
  const SDL_Rect copy = buffer->stale;
  for (int y = copy.y; y < copy.y + copy.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width + copy.x;
    std::memcpy(buffer->pixels + row, frame + row, static_cast<std::size_t>(copy.w) * 4);
  }
  buffer->stale = SDL_Rect{};
  auto* surface = reinterpret_cast<wl_proxy*>(surface_);
  const std::uint32_t version = f_.getVersion(surface);
  f_.marshalFlags(surface, SurfaceAttach, nullptr, version, 0, buffer->proxy, 0, 0);
  const SDL_Rect damage = Around(unshown_, around);
  unshown_ = SDL_Rect{};
  if (version >= DamageBufferSince)
    f_.marshalFlags(surface, SurfaceDamageBuffer, nullptr, version, 0, damage.x, damage.y, damage.w, damage.h);
  else  // older surfaces know damage only in the surface's own units
    f_.marshalFlags(surface, SurfaceDamage, nullptr, version, 0, 0, 0, INT32_MAX, INT32_MAX);
  f_.marshalFlags(surface, SurfaceCommit, nullptr, version, 0);
  buffer->busy = true;
  f_.flush(display_);
}

}  // namespace knoopspel
