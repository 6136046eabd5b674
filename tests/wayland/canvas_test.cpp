// The canvas and its damage: what a frame copies and reports.
#include "platform/common/scene/canvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "case_names.h"

namespace korvix::scene {
namespace {

struct DamageCase {
  const char* what;
  std::vector<Rect> added;
  std::vector<Rect> listed;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTable, KeepsFewRectanglesThatCoverAllAdded) {
  Damage damage;
  for (const Rect& rect : GetParam().added) damage.Add(rect);
  EXPECT_EQ(damage.rects(), GetParam().listed) << GetParam().what;
  for (const Rect& rect : GetParam().added) {
    bool covered = rect.empty();
    for (const Rect& listed : damage.rects()) covered = covered || Intersect(listed, rect) == rect;
    EXPECT_TRUE(covered) << GetParam().what << ": a rectangle fell out";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, DamageTable,
    ::testing::Values(
        DamageCase{"one", {{10, 10, 5, 5}}, {{10, 10, 5, 5}}},
        DamageCase{"an empty one adds nothing", {{10, 10, 0, 5}}, {}},
        DamageCase{"inside another", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}},
        // A car two pixels higher than last frame: one rectangle.
        DamageCase{
            "a car that rose", {{600, 300, 45, 100}, {600, 298, 45, 100}}, {{600, 298, 45, 102}}},
        DamageCase{"far apart",
                   {{0, 0, 10, 10}, {500, 500, 10, 10}},
                   {{0, 0, 10, 10}, {500, 500, 10, 10}}}),
    korvix::testing::PrintedCaseName());

// All 22 cars of a grid start on a 3840-pixel output, in two columns far
// apart: the rectangles join within each column, never across the gap.
TEST(Damage, BeyondTheMostRectanglesJoinsTheNearest) {
  Damage damage;
  std::vector<Rect> cars;
  for (int place = 0; place < 22; ++place) {
    cars.push_back({place % 2 == 0 ? 200 : 3400, 300 + place / 2 * 150, 45, 100});
    damage.Add(cars.back());
  }
  EXPECT_LE(damage.rects().size(), Damage::kMostRects);
  long area = 0;
  for (const Rect& listed : damage.rects()) {
    area += static_cast<long>(listed.width) * listed.height;
    EXPECT_LE(listed.width, 45) << "a rectangle spans both columns";
  }
  EXPECT_LE(area, 2L * 45 * (11 * 150));
  for (const Rect& car : cars) {
    bool covered = false;
    for (const Rect& listed : damage.rects()) covered = covered || Intersect(listed, car) == car;
    EXPECT_TRUE(covered) << "a car fell out at " << car.x << "," << car.y;
  }
  const std::size_t listed = damage.rects().size();
  EXPECT_EQ(damage.Take().size(), listed);
  EXPECT_TRUE(damage.empty());
}

RgbImage Image(int width, int height, std::uint32_t rgb) {
  return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb)};
}

struct BlitCase {
  const char* what;
  int x, y, width, height;
  Rect drawn;  // what the canvas shows and reports
};

void PrintTo(const BlitCase& c, std::ostream* out) { *out << c.what; }

class BlitTable : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitTable, CopiesOnlyTheImageAndClipsByTheCanvas) {
  Canvas canvas;
  canvas.Resize(100, 80);
  canvas.damage().Take();
  const BlitCase& blit = GetParam();
  canvas.Blit(Image(45, 30, 0x00ABCDEF), blit.x, blit.y, blit.width, blit.height);
  const std::vector<Rect> reported = canvas.damage().Take();
  if (blit.drawn.empty()) {
    EXPECT_TRUE(reported.empty()) << blit.what;
  } else {
    EXPECT_EQ(reported, std::vector<Rect>{blit.drawn}) << blit.what;
  }
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const bool inside = !Intersect(blit.drawn, {x, y, 1, 1}).empty();
      ASSERT_EQ(canvas.Pixel(x, y), inside ? 0x00ABCDEFu : 0u)
          << blit.what << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, BlitTable,
    ::testing::Values(BlitCase{"inside", 10, 10, 45, 30, {10, 10, 45, 30}},
                      // The car blit asks for far more than the sprite holds.
                      BlitCase{"larger than the image", 10, 10, 1191, 2646, {10, 10, 45, 30}},
                      BlitCase{"entering at the bottom", 20, 70, 45, 30, {20, 70, 45, 10}},
                      BlitCase{"leaving at the top", 20, -25, 45, 30, {20, 0, 45, 5}},
                      BlitCase{"over the right edge", 80, 0, 45, 30, {80, 0, 20, 30}},
                      BlitCase{"above the top", 20, -30, 45, 30, {}},
                      BlitCase{"nothing asked", 20, 20, 0, 30, {}}),
    korvix::testing::PrintedCaseName());

TEST(Canvas, BlendMixesByCoverageWithinTheClip) {
  Canvas canvas;
  canvas.Resize(4, 1);
  canvas.damage().Take();
  const std::uint8_t mask[4] = {255, 128, 0, 255};
  canvas.Blend(0, 0, mask, 4, 1, 4, 0x00FF0000, {0, 0, 3, 1});
  EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(canvas.Pixel(1, 0), 0x00800000u);
  EXPECT_EQ(canvas.Pixel(2, 0), 0u);
  EXPECT_EQ(canvas.Pixel(3, 0), 0u) << "drawn outside the clip";
  EXPECT_EQ(canvas.damage().Take(), std::vector<Rect>{(Rect{0, 0, 3, 1})});
}

// A canvas moved to memory that shows an older picture takes the parts it
// lacks from the memory it drew into before: not where it draws over them
// first, at once where it blends over them, the rest when completed.
TEST(Canvas, TakesWhatItsMemoryLacksOnlyWhereItDoesNotDrawOver) {
  constexpr std::uint32_t kOld = 0x00111111;
  constexpr std::uint32_t kRed = 0x00FF0000;
  constexpr std::uint32_t kGreen = 0x0000FF00;
  constexpr std::uint32_t kBlue = 0x000000FF;
  Canvas canvas;
  canvas.Resize(100, 100);
  canvas.Fill({0, 0, 100, 100}, kOld);
  std::vector<std::uint32_t> first(canvas.data(), canvas.data() + 100 * 100);
  canvas.DrawInto(first.data());
  canvas.Fill({10, 10, 20, 20}, kRed);
  canvas.Fill({50, 50, 10, 10}, kGreen);
  std::vector<std::uint32_t> second(100 * 100, kOld);
  canvas.DrawInto(second.data(), {{10, 10, 20, 20}, {50, 50, 10, 10}});
  EXPECT_EQ(canvas.data(), second.data());
  EXPECT_EQ(canvas.copied_in(), 0) << "copied before anything was drawn";

  // A car two pixels higher: only the green's last two rows stay lacking.
  canvas.Blit(Image(10, 10, kBlue), 50, 48, 10, 10);
  EXPECT_EQ(canvas.Pixel(55, 59), kGreen) << "a lacking pixel reads as the canvas shows it";
  // Over the middle of the red: the red around it is still wanted.
  canvas.Fill({18, 18, 4, 4}, kBlue);
  const std::uint8_t half[4 * 4] = {128, 128, 128, 128, 128, 128, 128, 128,
                                    128, 128, 128, 128, 128, 128, 128, 128};
  canvas.Blend(11, 11, half, 4, 4, 4, kBlue, {0, 0, 100, 100});
  EXPECT_EQ(second[12 * 100 + 12], 0x007F0080u) << "blended over the old picture, not the red";
  canvas.Complete();
  EXPECT_TRUE(canvas.lacking().empty());
  EXPECT_EQ(canvas.copied_in(), 20 * 20 - 4 * 4 + 10 * 2);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      std::uint32_t shown = kOld;
      if (x >= 10 && x < 30 && y >= 10 && y < 30) shown = kRed;
      if (x >= 11 && x < 15 && y >= 11 && y < 15) shown = 0x007F0080;
      if (x >= 18 && x < 22 && y >= 18 && y < 22) shown = kBlue;
      if (x >= 50 && x < 60 && y >= 48 && y < 60) shown = y < 58 ? kBlue : kGreen;
      ASSERT_EQ(second[y * 100 + x], shown) << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace korvix::scene
