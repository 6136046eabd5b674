// The frame's blits, held and drawn in groups: the window must end up
// showing exactly what drawing them one by one, in order, would have left.
#include "toolkit/blit_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "case_names.h"

namespace korvix {
namespace {

constexpr std::int32_t kWidth = 200;
constexpr std::int32_t kHeight = 120;

// A picture's pixel at (dx, dy) of its image: every picture and place differs.
std::uint32_t PixelOf(ControlId picture, std::int32_t dx, std::int32_t dy) {
  return static_cast<std::uint32_t>(picture) * 1000003u + static_cast<std::uint32_t>(dx) * 131u +
         static_cast<std::uint32_t>(dy) + 1u;
}

// The window's pixels, drawn on one blit at a time.
struct Window {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, 0);

  void Draw(const Blit& blit) {
    for (std::int32_t y = std::max(blit.place.top, 0); y < std::min(blit.place.bottom, kHeight);
         ++y) {
      for (std::int32_t x = std::max(blit.place.left, 0); x < std::min(blit.place.right, kWidth);
           ++x) {
        pixels[y * kWidth + x] = PixelOf(blit.picture, x - blit.place.left, y - blit.place.top);
      }
    }
  }
  void Erase() { pixels.assign(pixels.size(), 0); }
};

Blit At(ControlId picture, std::int32_t x, std::int32_t y, std::int32_t w = 10,
        std::int32_t h = 20) {
  return {picture, {x, y, x + w, y + h}, false};
}

// Whether a blit of one group shares a pixel with a blit of another: the
// display would then be handed a half-drawn overlap between two groups.
bool GroupsMeet(const std::vector<Blit>& taken) {
  std::vector<int> group_of;
  for (const Blit& blit : taken) {
    group_of.push_back(group_of.empty() ? 0 : group_of.back() + (blit.new_group ? 1 : 0));
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    for (std::size_t j = i + 1; j < taken.size(); ++j) {
      const PixelRect& a = taken[i].place;
      const PixelRect& b = taken[j].place;
      const bool meet =
          a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      if (meet && group_of[i] != group_of[j]) return true;
    }
  }
  return false;
}

std::vector<Blit> TakeFrame(BlitBatch& batch, const std::vector<Blit>& frame) {
  for (const Blit& blit : frame) batch.Add(blit.picture, blit.place);
  return batch.Take(kWidth, kHeight);
}

struct BatchCase {
  const char* name;
  std::vector<std::vector<Blit>> frames;  // the frames before the last
  std::vector<Blit> last;                 // the frame whose drawing is checked
  // The blits of `last` drawn, as indices into it, in drawing order, and
  // the groups' sizes.
  std::vector<int> drawn;
  std::vector<int> groups;
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

class Batches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(Batches, DrawWhatChangesInGroups) {
  const BatchCase& c = GetParam();
  BlitBatch batch;
  for (const auto& frame : c.frames) TakeFrame(batch, frame);
  const std::vector<Blit> taken = TakeFrame(batch, c.last);
  ASSERT_EQ(taken.size(), c.drawn.size());
  std::vector<int> groups;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const Blit& expected = c.last[c.drawn[i]];
    EXPECT_EQ(taken[i].picture, expected.picture) << "blit " << i;
    EXPECT_EQ(taken[i].place.left, expected.place.left) << "blit " << i;
    EXPECT_EQ(taken[i].place.top, expected.place.top) << "blit " << i;
    if (i == 0 || taken[i].new_group) groups.push_back(0);
    ++groups.back();
  }
  EXPECT_EQ(groups, c.groups);
  EXPECT_TRUE(taken.empty() || !taken.front().new_group);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Batches,
    ::testing::Values(
        BatchCase{"TwoColumnsGoAsTwoGroups",
                  {},
                  {At(1, 150, 0), At(2, 50, 10), At(3, 150, 30), At(4, 50, 40)},
                  {1, 3, 0, 2},
                  {2, 2}},
        BatchCase{"BlitsThatMeetKeepTheirOrder",
                  {},
                  {At(1, 20, 0), At(2, 25, 5), At(3, 15, 10)},
                  {0, 1, 2},
                  {3}},
        BatchCase{"FarApartInOneColumnGoTogether",
                  {},
                  {At(1, 20, 0), At(2, 20, 100), At(3, 22, 50, 6)},
                  {0, 1, 2},
                  {3}},
        BatchCase{"FarApartSideBySideGoApart", {}, {At(1, 20, 0), At(2, 35, 100)}, {0, 1}, {1, 1}},
        BatchCase{"APictureShownWholeIsLeftOut",
                  {{At(1, 20, 0), At(2, 60, 0)}},
                  {At(1, 20, 0), At(2, 60, 0)},
                  {},
                  {}},
        BatchCase{
            "TheSamePlaceWithAnotherPictureIsDrawn", {{At(1, 20, 0)}}, {At(2, 20, 0)}, {0}, {1}},
        BatchCase{"APictureDrawnOverIsDrawnAgain",
                  {{At(1, 20, 0), At(2, 25, 5)}},
                  {At(1, 20, 0)},
                  {0},
                  {1}},
        BatchCase{"AShownPictureAfterABlitOverItIsDrawn",
                  {{At(1, 20, 0)}},
                  {At(2, 25, 5), At(1, 20, 0)},
                  {0, 1},
                  {2}},
        BatchCase{"TwiceInAFrameIsDrawnOnce", {}, {At(1, 20, 0), At(1, 20, 0)}, {0}, {1}},
        BatchCase{"OutsideTheWindowIsLeftOut",
                  {},
                  {At(1, 20, kHeight), At(2, -10, 0), At(3, 195, 110)},
                  {2},
                  {1}}),
    korvix::testing::PrintedCaseName());

TEST(BlitBatch, ForgetDrawsEverythingAgain) {
  BlitBatch batch;
  TakeFrame(batch, {At(1, 20, 0)});
  batch.Forget();
  EXPECT_EQ(TakeFrame(batch, {At(1, 20, 0)}).size(), 1u);
}

// Random frames of pictures that often stand still, sometimes move, meet
// and overlap, with the window now and then erased: the window drawn from
// the batch stays the window drawn one blit at a time.
TEST(BlitBatch, LeavesWhatDrawingInOrderLeaves) {
  std::mt19937 random(20261226);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Window plain;
  Window batched;
  BlitBatch batch;
  std::vector<Blit> last;
  for (int frame = 0; frame < 2000; ++frame) {
    if (pick(0, 40) == 0) {
      plain.Erase();
      batched.Erase();
      batch.Forget();
    }
    std::vector<Blit> blits;
    const int count = pick(0, 12);
    for (int i = 0; i < count; ++i) {
      if (!last.empty() && pick(0, 2) > 0) {
        Blit again = last[pick(0, static_cast<int>(last.size()) - 1)];
        if (pick(0, 3) == 0) again = At(again.picture, again.place.left, again.place.top - 2);
        blits.push_back(again);
      } else {
        blits.push_back(At(pick(1, 4), pick(-15, kWidth + 5), pick(-25, kHeight + 5), pick(5, 30),
                           pick(5, 40)));
      }
    }
    for (const Blit& blit : blits) plain.Draw(blit);
    const std::vector<Blit> taken = TakeFrame(batch, blits);
    for (const Blit& blit : taken) batched.Draw(blit);
    ASSERT_EQ(plain.pixels, batched.pixels) << "frame " << frame;
    ASSERT_FALSE(GroupsMeet(taken)) << "frame " << frame;
    last = blits;
  }
}

}  // namespace
}  // namespace korvix
