/*
 * Draws into a pixel memory that is either the canvas's own or another's, and keeps two lists of
 * rectangles about it. Damage gathers what drawing has changed, merged to stay short, until Take()
 * hands it over. The lacking list names the parts of a newly adopted memory that are still out of
 * date; operations that overwrite an area whole strike it from that list, while those that read or
 * keep pixels below them copy the old contents in first.
 */
#include "platform/common/scene/canvas.h"

#include <algorithm>
#include <cstring>

namespace korvix::scene {

// Rectangles that only touch give the all-zero rectangle, so a result has no negative size.
Rect Intersect(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// An empty rectangle is passed over, or its origin at (0, 0) would stretch the union; a union can
// therefore be grown from a default Rect.
Rect Bounds(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
          std::max(a.y + a.height, b.y + b.height) - top};
}

namespace {

long Area(const Rect& rect) { return static_cast<long>(rect.width) * rect.height; }

}  // namespace

// A rectangle inside one already listed adds nothing; one that touches or
// overlaps a listed one joins it when the union is little more than both.
// Beyond the most rectangles, it joins the one whose union grows least: cars
// far apart on a big output never make one rectangle of all between them.
void Damage::Add(const Rect& rect) {
  if (rect.empty()) return;
  for (Rect& listed : rects_) {
    if (Intersect(listed, rect) == rect) return;
    const Rect joined = Bounds(listed, rect);
    const long both = Area(listed) + Area(rect);
    // Two 10 x 10 squares side by side with a gap of 5 have a union of 250 and a limit of 200 +
    // 50, so they join; with a gap of 10 the union is 300 and both stay listed.
    if (Area(joined) <= both + both / 4) {
      listed = joined;
      return;
    }
  }
  if (rects_.size() < most_rects_) {
    rects_.push_back(rect);
    return;
  }
  Rect* nearest = &rects_.front();
  // Negative means that none has been measured yet; a real growth is at least 0, since the union
  // contains the listed rectangle.
  long least_growth = -1;
  for (Rect& listed : rects_) {
    const long growth = Area(Bounds(listed, rect)) - Area(listed);
    if (least_growth < 0 || growth < least_growth) {
      least_growth = growth;
      nearest = &listed;
    }
  }
  *nearest = Bounds(*nearest, rect);
}

void Damage::AddAll(const std::vector<Rect>& rects) {
  for (const Rect& rect : rects) Add(rect);
}

std::vector<Rect> Damage::Take() {
  std::vector<Rect> taken;
  taken.swap(rects_);
  return taken;
}

void Canvas::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  lacking_.clear();
  lacking_from_ = nullptr;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  // Taken after assign(), which may have moved the memory.
  base_ = pixels_.data();
  damage_.Take();
  damage_.Add({0, 0, width_, height_});
}

// Its own memory goes at once, so what the other lacks is copied now.
void Canvas::DrawInto(std::uint32_t* pixels, std::vector<Rect> lacking) {
  // The list still refers to the present base_ and lacking_from_, so it has to be settled before
  // either is replaced.
  Complete();
  if (pixels == base_ || (pixels == nullptr && base_ == pixels_.data())) return;
  if (pixels == nullptr) {
    pixels_.assign(base_, base_ + static_cast<std::size_t>(width_) * height_);
    base_ = pixels_.data();
    return;
  }
  lacking_from_ = base_;
  base_ = pixels;
  lacking_ = std::move(lacking);
  if (!pixels_.empty()) {
    Complete();
    // The swap gives the memory back, where clear() would keep its capacity. It has to follow
    // Complete(), which still reads from it through lacking_from_.
    std::vector<std::uint32_t>().swap(pixels_);
  }
}

std::uint32_t Canvas::Pixel(int x, int y) const {
  const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
  // Reads the older memory instead of copying from it, which keeps the method const.
  for (const Rect& lack : lacking_) {
    if (!Intersect(lack, {x, y, 1, 1}).empty()) return lacking_from_[at];
  }
  return base_[at];
}

void Canvas::CopyIn(const Rect& rect) {
  const Rect at = Clip(rect);
  for (int y = at.y; y < at.y + at.height; ++y) {
    // Both memories have the same row width, so one offset serves for source and target.
    const std::size_t start = static_cast<std::size_t>(y) * width_ + at.x;
    std::memcpy(base_ + start, lacking_from_ + start, static_cast<std::size_t>(at.width) * 4);
  }
  if (!at.empty()) copied_in_ += static_cast<long>(at.width) * at.height;
}

void Canvas::Complete() {
  for (const Rect& rect : lacking_) CopyIn(rect);
  lacking_.clear();
}

void Canvas::CompleteWithin(const Rect& at) {
  for (std::size_t i = 0; i < lacking_.size();) {
    if (Intersect(lacking_[i], at).empty()) {
      ++i;
      continue;
    }
    CopyIn(lacking_[i]);
    // The last entry takes the freed place and has not been looked at yet, so i stays where it is.
    lacking_[i] = lacking_.back();
    lacking_.pop_back();
  }
}

// Each lacking rectangle that `at` runs over keeps the bands around it:
// above and below it whole, beside it within its rows.
void Canvas::DrawOver(const Rect& at) {
  for (std::size_t i = 0; i < lacking_.size();) {
    const Rect lack = lacking_[i];
    const Rect over = Intersect(lack, at);
    if (over.empty()) {
      ++i;
      continue;
    }
    lacking_[i] = lacking_.back();
    lacking_.pop_back();
    // A lack of {0, 0, 10, 10} drawn over at {2, 3, 4, 5} leaves {0, 0, 10, 3} above, {0, 8, 10,
    // 2} below, {0, 3, 2, 5} to the left and {6, 3, 4, 5} to the right: 80 of its 100 pixels.
    const Rect around[] = {
        {lack.x, lack.y, lack.width, over.y - lack.y},
        {lack.x, over.y + over.height, lack.width, lack.y + lack.height - over.y - over.height},
        {lack.x, over.y, over.x - lack.x, over.height},
        {over.x + over.width, over.y, lack.x + lack.width - over.x - over.width, over.height}};
    for (const Rect& band : around) {
      // Bands go at the end, past those still to be looked at: they lie
      // outside `at`.
      if (!band.empty()) lacking_.push_back(band);
    }
  }
}

void Canvas::Fill(const Rect& rect, std::uint32_t rgb) {
  const Rect at = Clip(rect);
  if (at.empty()) return;
  // Without this a later Complete() would copy the old pixels over the new ones.
  DrawOver(at);
  for (int y = at.y; y < at.y + at.height; ++y) {
    std::fill_n(mutable_row(y) + at.x, at.width, rgb);
  }
  damage_.Add(at);
}

void Canvas::Blit(const RgbImage& image, int x, int y, int width, int height) {
  const Rect source_part{x, y, std::min(width, image.width), std::min(height, image.height)};
  const Rect at = Clip(source_part);
  if (at.empty()) return;
  DrawOver(at);
  for (int row = at.y; row < at.y + at.height; ++row) {
    // Clipping may have cut off the image's first rows or columns: at x = -3, at.x is 0 and each
    // row is read from its column 3.
    const std::uint32_t* from =
        image.pixels.data() + static_cast<std::size_t>(row - y) * image.width + (at.x - x);
    std::memcpy(mutable_row(row) + at.x, from, static_cast<std::size_t>(at.width) * 4);
  }
  damage_.Add(at);
}

void Canvas::Blend(int x, int y, const std::uint8_t* mask, int mask_width, int mask_rows, int pitch,
                   std::uint32_t rgb, const Rect& clip) {
  const Rect at = Intersect(Clip({x, y, mask_width, mask_rows}), clip);
  if (at.empty()) return;
  // Mixing reads the target, so its pixels must be up to date first.
  CompleteWithin(at);
  for (int row = at.y; row < at.y + at.height; ++row) {
    // Shifted back by x, so that the canvas column indexes the mask directly; rows are `pitch`
    // bytes apart, which may be more than the mask's width.
    const std::uint8_t* coverage = mask + static_cast<std::ptrdiff_t>(row - y) * pitch - x;
    std::uint32_t* target = mutable_row(row);
    for (int column = at.x; column < at.x + at.width; ++column) {
      const unsigned alpha = coverage[column];
      if (alpha != 0) target[column] = Mix(rgb, target[column], alpha);
    }
  }
  damage_.Add(at);
}

void Canvas::Stamp(int x, int y, const std::uint8_t* mask, const std::uint32_t* cell, int width,
                   int rows, const Rect& clip) {
  const Rect at = Intersect(Clip({x, y, width, rows}), clip);
  if (at.empty()) return;
  // Pixels where the mask is 0 keep what lies there, so the area is completed and not just struck
  // off as in Fill.
  CompleteWithin(at);
  for (int row = at.y; row < at.y + at.height; ++row) {
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(row - y) * width - x;
    const std::uint8_t* coverage = mask + offset;
    const std::uint32_t* from = cell + offset;
    std::uint32_t* target = mutable_row(row);
    for (int column = at.x; column < at.x + at.width; ++column) {
      if (coverage[column] != 0) target[column] = from[column];
    }
  }
  damage_.Add(at);
}

}  // namespace korvix::scene
