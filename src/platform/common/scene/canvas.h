// The race window's pixels in our own memory: what the shm buffers copy
// from. Every change records the rectangle it touched, so a frame copies
// and reports only those.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/sprites.h"

namespace korvix::scene {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

Rect Intersect(const Rect& a, const Rect& b);

// `top` over `under` by an 8-bit coverage, each channel rounded.
inline std::uint32_t Mix(std::uint32_t top, std::uint32_t under, unsigned alpha) {
  std::uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned over = (top >> shift) & 0xFF;
    const unsigned below = (under >> shift) & 0xFF;
    mixed |= ((over * alpha + below * (255 - alpha) + 127) / 255) << shift;
  }
  return mixed;
}
Rect Bounds(const Rect& a, const Rect& b);

// Rectangles changed since the last Take(). Beyond a handful, each new one
// joins its nearest: a few copies beat many small ones, and none spans the
// whole output for two cars at its edges.
class Damage {
 public:
  static constexpr std::size_t kMostRects = 16;
  explicit Damage(std::size_t most_rects = kMostRects) : most_rects_(most_rects) {}
  // From the next rectangle added on.
  void set_most_rects(std::size_t most_rects) { most_rects_ = most_rects; }
  std::size_t most_rects() const { return most_rects_; }
  void Add(const Rect& rect);
  void AddAll(const std::vector<Rect>& rects);
  const std::vector<Rect>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  std::vector<Rect> Take();

 private:
  std::size_t most_rects_;
  std::vector<Rect> rects_;
};

// XRGB8888, rows top to bottom, as wl_shm's format 0 lays them out.
class Canvas {
 public:
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Its own memory of that size, black, all of it damaged.
  void Resize(int width, int height);
  // Draws from now on into `pixels`, another's memory of its size that
  // shows the canvas but for `lacking`, and lets its own go; nullptr: its
  // own again, with what the other memory shows. What `pixels` lacks is
  // taken from the memory drawn into so far (another's, which must stay as
  // it is until then) where the canvas first reads it, or at Complete(),
  // and not at all where the canvas draws over it first: a car drawn two
  // pixels higher each frame needs only its last two rows.
  void DrawInto(std::uint32_t* pixels, std::vector<Rect> lacking = {});
  // Copies in what its memory still lacks: before another reads it.
  void Complete();
  // How many pixels were copied in for what the memory lacked, for the tests.
  long copied_in() const { return copied_in_; }
  // What the memory shows only after Complete(), until the next DrawInto.
  const std::vector<Rect>& lacking() const { return lacking_; }
  const std::uint32_t* data() const { return base_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // A row of its memory, where a part it lacks shows only after Complete().
  const std::uint32_t* row(int y) const { return base_ + static_cast<std::size_t>(y) * width_; }
  // What the canvas shows there, lacked by its memory or not.
  std::uint32_t Pixel(int x, int y) const;
  Damage& damage() { return damage_; }

  // Each is clipped by the canvas, and by `clip` where one is given.
  void Fill(const Rect& rect, std::uint32_t rgb);
  // Copies the top-left `width` x `height` of `image` to (x, y).
  void Blit(const RgbImage& image, int x, int y, int width, int height);
  // Blends `rgb` in by an 8-bit coverage mask of `mask_width` columns.
  void Blend(int x, int y, const std::uint8_t* mask, int mask_width, int mask_rows, int pitch,
             std::uint32_t rgb, const Rect& clip);
  // Copies `cell`'s pixels where `mask` (of the same size) is not 0: a
  // glyph blended once over the colour that lies under it.
  void Stamp(int x, int y, const std::uint8_t* mask, const std::uint32_t* cell, int width, int rows,
             const Rect& clip);

 private:
  Rect Clip(const Rect& rect) const { return Intersect(rect, {0, 0, width_, height_}); }
  // `at` is about to be drawn over whole: it lacks nothing any more.
  void DrawOver(const Rect& at);
  // `at` is about to be read: what it lacks is copied in first.
  void CompleteWithin(const Rect& at);
  void CopyIn(const Rect& rect);
  std::uint32_t* mutable_row(int y) { return base_ + static_cast<std::size_t>(y) * width_; }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::uint32_t* base_ = nullptr;
  Damage damage_;
  // Parts of the memory that `lacking_from_` shows and it does not yet.
  std::vector<Rect> lacking_;
  const std::uint32_t* lacking_from_ = nullptr;
  long copied_in_ = 0;
};

}  // namespace korvix::scene
