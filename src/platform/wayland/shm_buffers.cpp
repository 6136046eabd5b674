/*
 * Keeps two pixel buffers in one shared mapping and sends whichever the compositor is not holding.
 * Each slot lists the rectangles in which it lags behind the canvas: a frame's damage is added to
 * the lists, and the slot that goes next makes up for its own list first. Attach copies from a
 * canvas with memory elsewhere, while DrawOn points the canvas at a slot and AttachDrawn sends
 * that slot. A slot is busy from its attach until OnRelease, and without a successful Allocate
 * there is no slot to give.
 */
#include "platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace korvix::wayland {
namespace {

const wl_buffer_listener kBufferListener = {&ShmBuffers::OnRelease};

}  // namespace

// Only an ending takes the buffers away for good: the canvas is left
// empty rather than copied out.
ShmBuffers::~ShmBuffers() {
  if (drawing_ != nullptr && DrawnSlot(*drawing_) != nullptr) drawing_->Resize(0, 0);
  // Cleared before Release, which would otherwise have the canvas draw into its own memory again.
  drawing_ = nullptr;
  Release();
}

void ShmBuffers::Release() {
  // Has to come before munmap: until this call the canvas's pixels may lie in the mapping.
  if (drawing_ != nullptr) drawing_->DrawInto(nullptr);
  drawing_ = nullptr;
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
  // The old buffers go first, so each failure below leaves the size at 0 by 0 and no slot to
  // attach.
  Release();
  if (shm == nullptr || width <= 0 || height <= 0) return false;
  // A pool's size is a 32-bit number.
  const auto whole = std::uint64_t{4} * static_cast<std::uint64_t>(width) * height * slots_.size();
  if (whole > static_cast<std::uint64_t>(INT32_MAX)) return false;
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
    // `one` counts bytes and the pointer counts pixels, hence the division. At 100 by 50 a buffer
    // takes 20,000 bytes, so the second begins at pixel 5,000.
    slot.pixels = static_cast<std::uint32_t*>(memory_) + i * one / 4;
    slot.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), width, height,
                                            stride, WL_SHM_FORMAT_XRGB8888);
    // The listener keeps the slot's address, which holds because slots_ is a plain array in an
    // object that cannot be copied.
    wl_buffer_add_listener(slot.buffer, &kBufferListener, &slot);
    slot.stale.Add({0, 0, width, height});
  }
  // The buffers keep the pool's memory alive on the compositor's side, and the mapping here
  // outlasts the descriptor, so neither is needed any more.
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

// `from` must have rows of width_ pixels, since one offset serves both sides; DrawOn checks the
// canvas's size before it calls this.
void ShmBuffers::CopyInto(Slot& slot, const std::uint32_t* from,
                          const std::vector<scene::Rect>& rects) {
  const scene::Rect whole{0, 0, width_, height_};
  for (const scene::Rect& rect : rects) {
    const scene::Rect at = scene::Intersect(rect, whole);
    for (int y = at.y; y < at.y + at.height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * width_ + at.x;
      std::memcpy(slot.pixels + start, from + start, static_cast<std::size_t>(at.width) * 4);
    }
    copied_pixels_ += static_cast<long>(at.width) * at.height;
  }
}

// Does not commit, so that the caller can put the scale and the frame callback into the same
// commit.
void ShmBuffers::Send(Slot& slot, wl_surface* surface, const std::vector<scene::Rect>& damage) {
  wl_surface_attach(surface, slot.buffer, 0, 0);
  for (const scene::Rect& rect : damage) {
    wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
  }
  slot.busy = true;
  ++frames_;
}

ShmBuffers::Slot* ShmBuffers::DrawnSlot(const scene::Canvas& canvas) {
  for (Slot& slot : slots_) {
    // The null check keeps an unallocated slot from matching a canvas that has no pixels.
    if (slot.pixels != nullptr && slot.pixels == canvas.data()) return &slot;
  }
  return nullptr;
}

// The free buffer lacks what went out in the other since it last went, and
// what the canvas drew since the last frame.
bool ShmBuffers::DrawOn(scene::Canvas& canvas) {
  if (canvas.width() != width_ || canvas.height() != height_) return false;
  Slot* drawn = DrawnSlot(canvas);
  // The canvas already draws into a buffer that has not gone out, so there is nothing to move.
  if (drawn != nullptr && !drawn->busy) return true;
  Slot* free = FreeSlot();
  if (free == nullptr) return false;
  if (drawn == nullptr) {
    CopyInto(*free, canvas.data(), {{0, 0, width_, height_}});
    // Both slots are marked, then the one just filled is cleared: the other lacks the whole
    // picture until its turn.
    for (Slot& slot : slots_) slot.stale.Add({0, 0, width_, height_});
    free->stale.Take();
    canvas.DrawInto(free->pixels);
  } else {
    // The other buffer stays as it is while the compositor reads it: the
    // canvas takes what this one lacks from there as it needs it.
    free->stale.AddAll(canvas.damage().rects());
    canvas.DrawInto(free->pixels, free->stale.Take());
  }
  drawing_ = &canvas;
  return true;
}

bool ShmBuffers::AttachDrawn(wl_surface* surface, scene::Canvas& canvas,
                             const std::vector<scene::Rect>& damage) {
  Slot* slot = DrawnSlot(canvas);
  if (slot == nullptr) return false;
  // The canvas may still owe this buffer areas that it did not draw over; they must be filled in
  // before the compositor reads it.
  canvas.Complete();
  for (Slot& other : slots_) {
    // The slot being sent was drawn into directly and holds the damage already; only the other
    // falls behind.
    if (&other != slot) other.stale.AddAll(damage);
  }
  Send(*slot, surface, damage);
  return true;
}

bool ShmBuffers::Attach(wl_surface* surface, const scene::Canvas& canvas,
                        const std::vector<scene::Rect>& damage) {
  Slot* slot = FreeSlot();
  if (slot == nullptr) return false;
  // Here the slot about to go is marked too, because the canvas draws elsewhere. If A went out in
  // one buffer and B is the new damage, the other copies A and B, and the first then lacks B.
  for (Slot& other : slots_) other.stale.AddAll(damage);
  // The canvas may differ in size from the buffers; only the part they share is copied.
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
  Send(*slot, surface, damage);
  return true;
}

bool ShmBuffers::AttachFilled(wl_surface* surface, std::uint32_t rgb) {
  Slot* slot = FreeSlot();
  if (slot == nullptr) return false;
  // The colour goes in as it is, because XRGB8888 ignores the top byte.
  std::fill_n(slot->pixels, static_cast<std::size_t>(width_) * height_, rgb);
  wl_surface_attach(surface, slot->buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  slot->busy = true;
  ++frames_;
  return true;
}

}  // namespace korvix::wayland
