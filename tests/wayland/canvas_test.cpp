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

}  // namespace
}  // namespace korvix::scene
