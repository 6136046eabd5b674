#include "platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace korvix::wayland {
namespace {

const wl_buffer_listener kBufferListener = {&ShmBuffers::OnRelease};

}  // namespace

ShmBuffers::~ShmBuffers() { Release(); }

void ShmBuffers::Release() {
  for (Slot& slot : slots_) {
    if (slot.buffer != nullptr) wl_buffer_destroy(slot.buffer);
    slot = Slot{};
  }
  if (memory_ != nullptr) munmap(memory_, size_);
  memory_ = nullptr;
  size_ = 0;
  width_ = height_ = 0;
}

bool ShmBuffers::Allocate(wl_shm* shm, int width, int height) {
  Release();
  if (shm == nullptr || width <= 0 || height <= 0) return false;
  const int stride = width * 4;
  const std::size_t one = static_cast<std::size_t>(stride) * height;
  const int fd = memfd_create("korvix-frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(one * slots_.size())) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, one * slots_.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  memory_ = memory;
  size_ = one * slots_.size();
  width_ = width;
  height_ = height;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    slot.pixels = static_cast<std::uint32_t*>(memory_) + i * one / 4;
    slot.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), width, height,
                                            stride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(slot.buffer, &kBufferListener, &slot);
    slot.stale.Add({0, 0, width, height});
  }
  wl_shm_pool_destroy(pool);
  close(fd);
  return true;
}

void ShmBuffers::OnRelease(void* data, wl_buffer*) { static_cast<Slot*>(data)->busy = false; }

ShmBuffers::Slot* ShmBuffers::FreeSlot() {
  for (Slot& slot : slots_) {
    if (slot.buffer != nullptr && !slot.busy) return &slot;
  }
  return nullptr;
}

bool ShmBuffers::Attach(wl_surface* surface, const scene::Canvas& canvas,
                        const std::vector<scene::Rect>& damage) {
  Slot* slot = FreeSlot();
  if (slot == nullptr) return false;
  for (Slot& other : slots_) other.stale.AddAll(damage);
  const scene::Rect whole{0, 0, std::min(width_, canvas.width()),
                          std::min(height_, canvas.height())};
  for (const scene::Rect& stale : slot->stale.Take()) {
    const scene::Rect at = scene::Intersect(stale, whole);
    for (int y = at.y; y < at.y + at.height; ++y) {
      std::memcpy(slot->pixels + static_cast<std::size_t>(y) * width_ + at.x, canvas.row(y) + at.x,
                  static_cast<std::size_t>(at.width) * 4);
    }
    copied_pixels_ += static_cast<long>(at.width) * at.height;
  }
  wl_surface_attach(surface, slot->buffer, 0, 0);
  for (const scene::Rect& rect : damage) {
    wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
  }
  slot->busy = true;
  ++frames_;
  return true;
}

bool ShmBuffers::AttachFilled(wl_surface* surface, std::uint32_t rgb) {
  Slot* slot = FreeSlot();
  if (slot == nullptr) return false;
  std::fill_n(slot->pixels, static_cast<std::size_t>(width_) * height_, rgb);
  wl_surface_attach(surface, slot->buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  slot->busy = true;
  ++frames_;
  return true;
}

}  // namespace korvix::wayland
