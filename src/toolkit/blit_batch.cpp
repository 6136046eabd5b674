#include "toolkit/blit_batch.h"

#include <algorithm>
#include <numeric>

namespace korvix {
namespace {

// A group is handed over on its own once its rectangle would cover more
// than this many times the area of the blits in it.
constexpr std::int64_t kMostSpareArea = 2;
// Enough for every car and the start light; an older entry forgotten only
// means one blit drawn again.
constexpr std::size_t kMostShown = 64;

bool Meet(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool SameBlit(const Blit& a, const Blit& b) {
  return a.picture == b.picture && a.place.left == b.place.left && a.place.top == b.place.top &&
         a.place.right == b.place.right && a.place.bottom == b.place.bottom;
}

PixelRect Clip(const PixelRect& r, std::int32_t width, std::int32_t height) {
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
          std::min(r.bottom, height)};
}

bool Empty(const PixelRect& r) { return r.left >= r.right || r.top >= r.bottom; }

std::int64_t Area(const PixelRect& r) {
  return Empty(r) ? 0 : std::int64_t{r.right - r.left} * (r.bottom - r.top);
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Joined, the rectangle grows no wider than the wider of the two: a column
// of cars goes as one hand-over, however far apart they stand in it, its
// spare pixels no more than the column's strip of the window.
bool Stacked(const PixelRect& a, const PixelRect& b) {
  return (a.left <= b.left && b.right <= a.right) || (b.left <= a.left && a.right <= b.right);
}

bool LeftOf(const PixelRect& a, const PixelRect& b) {
  return a.left != b.left ? a.left < b.left : a.top < b.top;
}

// Blits (indices into `drawn`) whose clipped rectangles meet, directly or
// through others, with their common bounds.
struct Cluster {
  std::vector<std::size_t> members;  // in drawing order
  PixelRect bounds;
};

std::vector<Cluster> Clusters(const std::vector<PixelRect>& clipped) {
  std::vector<std::size_t> root(clipped.size());
  std::iota(root.begin(), root.end(), std::size_t{0});
  auto find = [&root](std::size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (std::size_t i = 0; i < clipped.size(); ++i) {
    for (std::size_t j = i + 1; j < clipped.size(); ++j) {
      if (Meet(clipped[i], clipped[j])) root[find(j)] = find(i);
    }
  }
  std::vector<Cluster> clusters;
  std::vector<std::size_t> slot(clipped.size(), clipped.size());
  for (std::size_t i = 0; i < clipped.size(); ++i) {
    const std::size_t r = find(i);
    if (slot[r] == clipped.size()) {
      slot[r] = clusters.size();
      clusters.push_back({{}, clipped[i]});
    }
    Cluster& cluster = clusters[slot[r]];
    cluster.members.push_back(i);
    cluster.bounds = Union(cluster.bounds, clipped[i]);
  }
  return clusters;
}

}  // namespace

std::vector<Blit> BlitBatch::Take(std::int32_t width, std::int32_t height) {
  // Which blits change the window, in their order; what it shows after them.
  std::vector<Blit> drawn;
  std::vector<PixelRect> clipped;
  for (const Blit& blit : pending_) {
    const PixelRect visible = Clip(blit.place, width, height);
    if (Empty(visible)) continue;
    if (std::any_of(shown_.begin(), shown_.end(),
                    [&blit](const Blit& shown) { return SameBlit(shown, blit); })) {
      continue;
    }
    shown_.erase(
        std::remove_if(shown_.begin(), shown_.end(),
                       [&blit](const Blit& shown) { return Meet(shown.place, blit.place); }),
        shown_.end());
    shown_.push_back(blit);
    drawn.push_back(blit);
    clipped.push_back(visible);
  }
  pending_.clear();
  if (shown_.size() > kMostShown) shown_.erase(shown_.begin(), shown_.end() - kMostShown);

  // Clusters share no pixel: from left to right, top to bottom, as many
  // together as keep their rectangle close around them or stand in one
  // column.
  std::vector<Cluster> clusters = Clusters(clipped);
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return LeftOf(a.bounds, b.bounds); });
  std::vector<Blit> ordered;
  ordered.reserve(drawn.size());
  PixelRect bounds{};
  std::int64_t covered = 0;
  for (const Cluster& cluster : clusters) {
    const PixelRect joined = Union(bounds, cluster.bounds);
    const std::int64_t area = Area(cluster.bounds);
    const bool first = ordered.empty();
    const bool apart = first || (!Stacked(bounds, cluster.bounds) &&
                                 Area(joined) > kMostSpareArea * (covered + area));
    bounds = apart ? cluster.bounds : joined;
    covered = apart ? area : covered + area;
    for (std::size_t i : cluster.members) {
      ordered.push_back(drawn[i]);
      ordered.back().new_group = apart && !first && i == cluster.members.front();
    }
  }
  return ordered;
}

}  // namespace korvix
