// The surface's pixels as the compositor reads them: two wl_shm buffers in
// one shared-memory file. A frame goes into whichever the compositor has
// released; only what changed since that buffer last went out is copied
// into it, and only this frame's rectangles are reported as damage. A
// canvas may also draw straight into the free buffer (DrawOn), which then
// needs no copy of its own, and takes what that buffer lacks from the
// other only where it does not draw over it.
#pragma once

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/common/scene/canvas.h"

namespace korvix::wayland {

class ShmBuffers {
 public:
  ShmBuffers() = default;
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // Buffers of this size; false when the memory could not be had.
  bool Allocate(wl_shm* shm, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the damaged parts of `canvas` into a free buffer and attaches
  // it to `surface` with that damage; the caller commits. False when both
  // buffers are still the compositor's: the caller keeps the damage
  // for a later frame.
  bool Attach(wl_surface* surface, const scene::Canvas& canvas,
              const std::vector<scene::Rect>& damage);
  // Has `canvas`, of this size, draw into a free buffer from now on, that
  // first gets what it lacks; false while both are the compositor's (the
  // canvas draws where it did). The canvas draws into its own memory again
  // when these buffers make way for others, and is left empty when they go.
  bool DrawOn(scene::Canvas& canvas);
  // Attaches the buffer the canvas draws into, with `damage`, once it lacks
  // nothing; the caller commits. False when the canvas draws elsewhere.
  bool AttachDrawn(wl_surface* surface, scene::Canvas& canvas,
                   const std::vector<scene::Rect>& damage);
  // Fills a free buffer with one colour and attaches all of it.
  bool AttachFilled(wl_surface* surface, std::uint32_t rgb);

  // How many frames went out, and how many pixels were copied, for the tests.
  long frames() const { return frames_; }
  long copied_pixels() const {
    return copied_pixels_ + (drawing_ != nullptr ? drawing_->copied_in() : 0);
  }

  // The compositor's release of a buffer; a wl_buffer listener.
  static void OnRelease(void* data, wl_buffer* buffer);

 private:
  static constexpr std::size_t kStaleRects = 64;
  struct Slot {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
    // What this buffer lacks of the canvas: a canvas drawn straight into it
    // copies only what it does not draw over, so many rectangles cost
    // nothing.
    scene::Damage stale{kStaleRects};
  };
  Slot* FreeSlot();
  Slot* DrawnSlot(const scene::Canvas& canvas);
  void Release();
  // Attaches the slot with `damage`.
  void Send(Slot& slot, wl_surface* surface, const std::vector<scene::Rect>& damage);
  void CopyInto(Slot& slot, const std::uint32_t* from, const std::vector<scene::Rect>& rects);

  std::array<Slot, 2> slots_{};
  scene::Canvas* drawing_ = nullptr;
  void* memory_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  long frames_ = 0;
  long copied_pixels_ = 0;
};

}  // namespace korvix::wayland
