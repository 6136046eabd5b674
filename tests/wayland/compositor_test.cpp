// The Wayland layer against a real compositor (a headless sway of the
// tests' own): damage-only copies into the two buffers, the sentence a
// protocol error gives, and the text the canvas shows.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "case_names.h"
#include "platform/common/scene/freetype_text.h"
#include "platform/common/scene/race_scene.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/wayland_connection.h"

namespace korvix::wayland {
namespace {

class NoEvents final : public ConnectionEvents {
 public:
  void OnOutputReady(Output&) override {}
  void OnOutputRemoved(Output&) override {}
  void OnKeyDown(std::uint32_t) override {}
  void OnButton(std::uint32_t, bool) override {}
  void OnPointerEnter(wl_surface*, std::uint32_t, double, double) override {}
  void OnPointerMotion(double, double) override {}
};

// A connection to the compositor on WAYLAND_DISPLAY, with one output at
// least; `Base` is the plain or the parameterised test.
template <typename Base>
class CompositorTest : public Base {
 protected:
  void SetUp() override {
    connection_ = WaylandConnection::Open({});
    ASSERT_NE(connection_, nullptr) << "no compositor on WAYLAND_DISPLAY";
    connection_->Start(events_);
    ASSERT_FALSE(connection_->outputs().empty());
  }
  // Dispatches until `done` or `within` has passed.
  template <typename Done>
  bool DispatchUntil(Done done, std::chrono::seconds within = std::chrono::seconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (!connection_->Dispatch(20, -1)) return false;
    }
    return done();
  }
  NoEvents events_;
  std::unique_ptr<WaylandConnection> connection_;
};

using OnCompositor = CompositorTest<::testing::Test>;

TEST_F(OnCompositor, FramesCopyOnlyWhatChangedSinceEachBufferWentOut) {
  const Output& output = *connection_->outputs().front();
  OutputSurface surface(*connection_, output, "test");
  ASSERT_TRUE(DispatchUntil([&] { return surface.configured(); }));
  EXPECT_EQ(surface.width(), output.width);
  EXPECT_EQ(surface.height(), output.height);
  scene::Canvas canvas;
  canvas.Resize(surface.width(), surface.height());
  const long whole = static_cast<long>(surface.width()) * surface.height();

  // Each buffer is filled whole once, the first time it goes out.
  long frames = 0;
  long small_damage = 0;
  for (int frame = 0; frame < 12; ++frame) {
    if (frame > 0) {
      canvas.Fill({frame * 20, frame * 10, 10, 10}, 0x00FF00FF);
      small_damage += 100;
    }
    ASSERT_TRUE(DispatchUntil([&] { return surface.frame_due(); })) << "no frame callback";
    const bool sent = surface.Present(canvas);
    frames += sent ? 1 : 0;
    EXPECT_TRUE(canvas.damage().empty() || !sent);
  }
  EXPECT_GE(frames, 10) << "frames were held back for want of a free buffer";
  EXPECT_GE(surface.buffers().copied_pixels(), whole);
  // Every small rectangle is copied into each buffer at most once.
  EXPECT_LE(surface.buffers().copied_pixels(), 2 * whole + 2 * small_damage);
}

// Drawn straight into the buffers, the canvas moves to the free one each
// frame, taking along what the other got since: every fill stays, and past
// the one whole copy into the second buffer each rectangle is copied once,
// not into each buffer.
TEST_F(OnCompositor, ACanvasDrawnStraightKeepsAllItDrewAcrossTheBuffers) {
  const Output& output = *connection_->outputs().front();
  OutputSurface surface(*connection_, output, "test");
  ASSERT_TRUE(DispatchUntil([&] { return surface.configured(); }));
  scene::Canvas canvas;
  canvas.Resize(surface.width(), surface.height());
  surface.DrawStraight(canvas);
  const long whole = static_cast<long>(surface.width()) * surface.height();
  std::set<const std::uint32_t*> memories;
  long small_damage = 0;
  for (int frame = 0; frame < 12; ++frame) {
    ASSERT_TRUE(DispatchUntil([&] { return surface.frame_due(); })) << "no frame callback";
    canvas.Fill({frame * 20, frame * 10, 10, 10}, 0x00FF00FF);
    small_damage += 100;
    EXPECT_TRUE(surface.Present(canvas)) << "frame " << frame;
    memories.insert(canvas.data());
  }
  ASSERT_TRUE(DispatchUntil([&] { return surface.frame_due(); }));
  EXPECT_EQ(memories.size(), 2u) << "the canvas did not move between the two buffers";
  for (int frame = 0; frame < 12; ++frame) {
    EXPECT_EQ(canvas.Pixel(frame * 20 + 5, frame * 10 + 5), 0x00FF00FFu)
        << "frame " << frame << "'s fill";
  }
  EXPECT_LE(surface.buffers().copied_pixels(), 2 * whole + small_damage);
}

RgbImage Image(int width, int height, std::uint32_t rgb) {
  return RgbImage{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb)};
}

// What a frame draws, as the race draws it: sprites copied, areas
// filled, texts blended or stamped over whatever lies there.
struct FrameScript {
  const char* what;
  int frames;
  // Shapes a frame, each drawn as `kind` says.
  int shapes;
  enum Kind { kBlits, kFills, kBlends, kStamps, kMixed } kind;
  // Each shape moves this many pixels up a frame (0: placed anew each frame).
  int climb;
  // Only every so many frames draws anything.
  int every;
};

void PrintTo(const FrameScript& script, std::ostream* out) { *out << script.what; }

class StraightFrames : public CompositorTest<::testing::TestWithParam<FrameScript>> {};

// A canvas drawn straight into the two buffers takes what the free one
// lacks only where the frame does not draw over it: every buffer that goes
// out still shows, pixel for pixel, the frame drawn whole in memory of its
// own, frame after frame.
TEST_P(StraightFrames, EveryBufferSentShowsTheWholeFrame) {
  const FrameScript& script = GetParam();
  const Output& output = *connection_->outputs().front();
  OutputSurface surface(*connection_, output, "test");
  const auto dispatch_until = [&](auto done) {
    return DispatchUntil(done, std::chrono::seconds(2));
  };
  ASSERT_TRUE(dispatch_until([&] { return surface.configured(); }));
  const int width = surface.width();
  const int height = surface.height();
  scene::Canvas straight;
  scene::Canvas whole;
  straight.Resize(width, height);
  whole.Resize(width, height);
  surface.DrawStraight(straight);

  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  struct Shape {
    int x, y, w, h;
  };
  std::vector<Shape> shapes;
  for (int i = 0; i < script.shapes; ++i) {
    const int w = 8 + static_cast<int>(next(60));
    const int h = 8 + static_cast<int>(next(60));
    shapes.push_back({static_cast<int>(next(static_cast<std::uint32_t>(width - w))),
                      static_cast<int>(next(static_cast<std::uint32_t>(height - h))), w, h});
  }
  std::vector<std::uint8_t> mask(68 * 68);
  for (std::uint8_t& coverage : mask)
    coverage = static_cast<std::uint8_t>(next(4) == 0 ? 0 : next(256));
  std::vector<std::uint32_t> cell(mask.size());

  long sent = 0;
  for (int frame = 0; frame < script.frames; ++frame) {
    ASSERT_TRUE(dispatch_until([&] { return surface.frame_due(); })) << "no frame callback";
    if (frame % script.every == 0) {
      for (std::size_t i = 0; i < shapes.size(); ++i) {
        Shape& shape = shapes[i];
        if (script.climb == 0) {
          shape.x = static_cast<int>(next(static_cast<std::uint32_t>(width - shape.w)));
          shape.y = static_cast<int>(next(static_cast<std::uint32_t>(height - shape.h)));
        } else {
          shape.y = shape.y >= script.climb ? shape.y - script.climb : height - shape.h;
        }
        const std::uint32_t rgb = 0x00010101u * static_cast<std::uint32_t>(frame + 1) ^
                                  static_cast<std::uint32_t>(i * 0x00402010u);
        FrameScript::Kind kind = script.kind;
        if (kind == FrameScript::kMixed) kind = static_cast<FrameScript::Kind>((i + frame) % 4);
        for (std::uint32_t& pixel : cell) pixel = rgb ^ 0x00FFFFFFu;
        for (scene::Canvas* canvas : {&straight, &whole}) {
          switch (kind) {
            case FrameScript::kBlits:
              canvas->Blit(Image(shape.w, shape.h, rgb), shape.x, shape.y, shape.w, shape.h);
              break;
            case FrameScript::kFills:
              canvas->Fill({shape.x, shape.y, shape.w, shape.h}, rgb);
              break;
            case FrameScript::kBlends:
              canvas->Blend(shape.x, shape.y, mask.data(), shape.w, shape.h, 68, rgb,
                            {0, 0, width, height});
              break;
            default:
              canvas->Stamp(shape.x, shape.y, mask.data(), cell.data(), shape.w, shape.h,
                            {shape.x + 2, shape.y + 2, shape.w, shape.h});
              break;
          }
        }
      }
    }
    whole.damage().Take();
    if (!surface.Present(straight)) continue;
    ++sent;
    ASSERT_TRUE(straight.lacking().empty()) << "sent with parts it lacked";
    long differing = 0;
    int first = -1;
    for (int at = 0; at < width * height; ++at) {
      if (straight.data()[at] == whole.data()[at]) continue;
      if (first < 0) first = at;
      ++differing;
    }
    ASSERT_EQ(differing, 0) << script.what << ": frame " << frame << " differs first at "
                            << first % width << "," << first / width;
  }
  EXPECT_GE(sent, script.frames / script.every - 2) << "frames were held back";
}

INSTANTIATE_TEST_SUITE_P(
    Races, StraightFrames,
    ::testing::Values(
        FrameScript{"cars climbing two pixels a frame", 40, 22, FrameScript::kBlits, 2, 1},
        FrameScript{"areas filled anew each frame", 30, 12, FrameScript::kFills, 0, 1},
        FrameScript{"texts blended over the last frame", 30, 12, FrameScript::kBlends, 0, 1},
        FrameScript{"glyphs stamped within a clip", 30, 12, FrameScript::kStamps, 3, 1},
        FrameScript{"all kinds over one another", 40, 30, FrameScript::kMixed, 1, 1},
        FrameScript{"more than a buffer keeps apart", 20, 90, FrameScript::kMixed, 0, 1},
        FrameScript{"drawn every third frame", 30, 22, FrameScript::kMixed, 2, 3}),
    korvix::testing::PrintedCaseName());

TEST_F(OnCompositor, ProtocolErrorIsToldInASentence) {
  // A pool of no size is refused: wl_shm's error invalid_stride (1).
  const int fd = memfd_create("test", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  wl_shm_create_pool(connection_->shm(), fd, 0);
  close(fd);
  EXPECT_FALSE(DispatchUntil([] { return false; }));
  const std::string failure = connection_->Failure();
  EXPECT_NE(failure.find("protocol error"), std::string::npos) << failure;
  EXPECT_NE(failure.find("wl_shm@"), std::string::npos) << failure;
  EXPECT_NE(failure.find("code 1"), std::string::npos) << failure;
}

TEST_F(OnCompositor, LostConnectionIsNoProtocolError) { EXPECT_EQ(connection_->Failure(), ""); }

// ---- Text -----------------------------------------------------------------------------

constexpr char kFixedFace[] = "ＭＳ ゴシック";
constexpr char kProportionalFace[] = "ＭＳ Ｐゴシック";

TEST(Text, TheDesignFacesKeepTheirPitchAndDrawJapanese) {
  scene::FreeTypeText painter;
  scene::Font* fixed = painter.Open(FontDesign{kFixedFace, 9, false, true, 128});
  scene::Font* proportional = painter.Open(FontDesign{kProportionalFace, 9, false, false, 128});
  scene::Font* large = painter.Open(FontDesign{kProportionalFace, 18, true, false, 128});
  ASSERT_TRUE(fixed && proportional && large);
  EXPECT_EQ(painter.Open(FontDesign{kFixedFace, 9, false, true, 128}), fixed);
  EXPECT_EQ(fixed->Measure(U"iiii"), fixed->Measure(U"WWWW")) << "the fixed face is not fixed";
  EXPECT_LT(proportional->Measure(U"iiii"), proportional->Measure(U"WWWW"));
  EXPECT_EQ(fixed->Measure(U"設定"), 2 * fixed->Measure(U"WW"));
  EXPECT_FALSE(fixed->GlyphOf(U'設').coverage.empty());
  EXPECT_GT(large->line_height(), proportional->line_height() * 3 / 2);
}

TEST(Text, ALabelStaysAboveABlitThatRunsOverIt) {
  scene::FreeTypeText painter;
  scene::RaceScene scene(painter);
  WindowDesign design;
  ControlDesign label = MakeControl(1, ControlKind::kLabel, {0, 0, 1500, 450});
  label.fore = kWhite;
  label.has_font = true;
  label.font = FontDesign{kProportionalFace, 18, true, false, 128};
  ControlDesign picture = MakeControl(2, ControlKind::kPicture, {0, 0, 600, 600});
  picture.picture = PictureSource::kStartLight;
  picture.visible = false;
  design.controls = {label, picture};
  scene.Create(design);
  scene.Resize(200, 100);
  scene.SetText(1, "88888");
  scene.DrawChangedControls();
  const auto lit = [&scene] {
    int count = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 100; ++x) count += scene.canvas().Pixel(x, y) == 0x00FFFFFF;
    }
    return count;
  };
  const int before = lit();
  ASSERT_GT(before, 50);
  scene.Blit(2, 5, 0, 40, 40);
  scene.DrawChangedControls();
  EXPECT_EQ(lit(), before) << "the blit hid the label's text";
  EXPECT_EQ(scene.canvas().Pixel(25, 35),
            common::EmbeddedPicture(PictureSource::kStartLight, 0).pixels[35 * 40 + 20])
      << "the blit below the label is gone";
}

// The tower as the race window has it: a disabled list of white rows, and
// the start light to run over it.
WindowDesign TowerDesign() {
  WindowDesign design;
  design.font = FontDesign{kFixedFace, 9, false, true, 128};
  ControlDesign list = MakeControl(1, ControlKind::kList, {300, 900, 5300, 4400});
  list.fore = kWhite;
  ControlDesign picture = MakeControl(2, ControlKind::kPicture, {0, 0, 600, 600});
  picture.picture = PictureSource::kStartLight;
  picture.visible = false;
  design.controls = {list, picture};
  return design;
}

void FillTower(scene::RaceScene& scene) {
  for (int row = 0; row < 22; ++row) {
    scene.ListAppend(
        1, (row < 9 ? "0" : "") + std::to_string(row + 1) + "-Row " + std::to_string(row));
  }
}

// Rows changed and a blit over the tower are drawn by parts: the picture is
// the one a whole redraw gives, and the damage is those parts only.
TEST(Text, TheTowerRedrawsOnlyItsChangedRowsAndWhatABlitRanOver) {
  scene::FreeTypeText painter;
  scene::RaceScene scene(painter);
  scene.Create(TowerDesign());
  scene.Resize(400, 360);
  FillTower(scene);
  scene.DrawChangedControls();
  scene.canvas().damage().Take();

  scene.ListRemove(1, 5);
  scene.ListInsert(1, 5, "06-Changed row");
  scene.Blit(2, 60, 75, 40, 40);
  scene.DrawChangedControls();
  long damaged = 0;
  for (const scene::Rect& rect : scene.canvas().damage().rects()) {
    damaged += static_cast<long>(rect.width) * rect.height;
  }
  const scene::Rect list = scene.PlaceOf(1);
  EXPECT_LT(damaged, static_cast<long>(list.width) * list.height / 4)
      << "the whole tower was redrawn";

  scene::RaceScene whole(painter);
  whole.Create(TowerDesign());
  whole.Resize(400, 360);
  FillTower(whole);
  whole.ListRemove(1, 5);
  whole.ListInsert(1, 5, "06-Changed row");
  whole.DrawChangedControls();
  whole.Blit(2, 60, 75, 40, 40);
  whole.Repaint();
  int differing = 0;
  for (int y = list.y; y < std::min(360, list.y + list.height); ++y) {
    for (int x = list.x; x < std::min(400, list.x + list.width); ++x) {
      differing += scene.canvas().Pixel(x, y) != whole.canvas().Pixel(x, y);
    }
  }
  EXPECT_EQ(differing, 0) << "the parts drawn differ from the whole tower drawn afresh";
}

// A label's text changed from one to another, as the race changes them:
// the clock a frame, the banner at a lap.
struct TextChange {
  const char* what;
  const char* before;
  const char* after;
  // The label's width in twips: a narrow one squeezes its text.
  float width;
  // At most this share of the label's pixels may be drawn again.
  double most_redrawn;
};

void PrintTo(const TextChange& change, std::ostream* out) { *out << change.what; }

WindowDesign LabelDesign(float width) {
  WindowDesign design;
  ControlDesign label = MakeControl(1, ControlKind::kLabel, {300, 105, width, 495});
  label.fore = kWhite;
  label.back = 0x00302010;
  label.has_font = true;
  label.font = FontDesign{kProportionalFace, 18, true, false, 128};
  ControlDesign picture = MakeControl(2, ControlKind::kPicture, {0, 0, 600, 600});
  picture.picture = PictureSource::kStartLight;
  picture.visible = false;
  design.controls = {label, picture};
  return design;
}

// The clock's label, the start light and a car sprite (control 3), hidden
// until it is first drawn.
WindowDesign LabelAndCarDesign() {
  WindowDesign design = LabelDesign(4500);
  ControlDesign car = MakeControl(3, ControlKind::kPicture, {0, 0, 675, 1500});
  car.picture = PictureSource::kCar;
  car.visible = false;
  design.controls.push_back(car);
  return design;
}

class TextChanges : public ::testing::TestWithParam<TextChange> {};

// The label changed in place shows what one drawn afresh with the new text
// shows, pixel for pixel, and is drawn again only where its ink changed.
TEST_P(TextChanges, ALabelRedrawsOnlyWhereItsInkChanged) {
  const TextChange& change = GetParam();
  scene::FreeTypeText painter;
  scene::RaceScene scene(painter);
  scene.Create(LabelDesign(change.width));
  scene.Resize(400, 100);
  scene.SetText(1, change.before);
  scene.DrawChangedControls();
  scene.canvas().damage().Take();
  scene.SetText(1, change.after);
  // A blit over the label's end in the same frame stays below the text.
  scene.Blit(2, scene.PlaceOf(1).x + scene.PlaceOf(1).width - 10, 0, 40, 40);
  scene.DrawChangedControls();

  // Drawn whole with the new text, then the blit and what it ran over.
  scene::RaceScene fresh(painter);
  fresh.Create(LabelDesign(change.width));
  fresh.SetText(1, change.after);
  fresh.Resize(400, 100);
  fresh.Blit(2, fresh.PlaceOf(1).x + fresh.PlaceOf(1).width - 10, 0, 40, 40);
  fresh.DrawChangedControls();
  int differing = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 400; ++x)
      differing += scene.canvas().Pixel(x, y) != fresh.canvas().Pixel(x, y);
  }
  EXPECT_EQ(differing, 0) << change.what << ": the label changed in place differs";

  const scene::Rect label = scene.PlaceOf(1);
  long redrawn = 0;
  for (const scene::Rect& rect : scene.canvas().damage().rects()) {
    const scene::Rect part = scene::Intersect(rect, label);
    redrawn += static_cast<long>(part.width) * part.height;
  }
  EXPECT_LE(redrawn, static_cast<long>(change.most_redrawn * label.width * label.height))
      << change.what << ": more of the label was drawn again than its ink changed";
}

INSTANTIATE_TEST_SUITE_P(
    Labels, TextChanges,
    ::testing::Values(
        TextChange{"the clock's last digits", "0:01:23:417", "0:01:23:434", 4500, 0.2},
        TextChange{"a text that grows", "Lap 9", "Lap 10", 4500, 0.5},
        TextChange{"a text that shrinks", "Lap 10 of 12", "Lap 9", 4500, 0.7},
        TextChange{"the first glyph", "Starting Grid", "Lap 1", 4500, 1.0},
        TextChange{"from nothing", "", "0:00:00:017", 4500, 1.0},
        TextChange{"to nothing", "0:00:00:017", "", 4500, 1.0},
        TextChange{"squeezed, of the same width", "0:01:23:417", "0:01:23:434", 1200, 1.0},
        TextChange{"squeezed, wider", "0:01:23:417", "10:01:23:417", 1200, 1.0},
        TextChange{"Japanese", "第1周", "第2周", 4500, 1.0}),
    korvix::testing::PrintedCaseName());

// The grid's 22 cars in their two columns, a car every 200 pixels, with
// the clock changed in the same frame: the frame's damage is each car and
// the clock, no gap between two cars.
TEST(Text, TheRaceDamagesEachCarAloneNotTheGapsBetween) {
  scene::FreeTypeText painter;
  scene::RaceScene scene(painter);
  WindowDesign design = LabelAndCarDesign();
  scene.Create(design);
  scene.Resize(3840, 2160);
  scene.SetText(1, "0:00:03:300");
  scene.DrawChangedControls();
  scene.canvas().damage().Take();
  scene.SetText(1, "0:00:03:317");
  long cars = 0;
  for (int place = 0; place < 22; ++place) {
    const int x = place % 2 == 0 ? 3072 : 2304;
    const int y = 400 + place / 2 * 200 - 2 * 30;
    scene.Blit(3, x, y, 45, 100);
    cars += 45 * 100;
  }
  scene.DrawChangedControls();
  long damaged = 0;
  for (const scene::Rect& rect : scene.canvas().damage().rects()) {
    damaged += static_cast<long>(rect.width) * rect.height;
  }
  const scene::Rect label = scene.PlaceOf(1);
  EXPECT_LE(damaged, cars + label.width * label.height) << "gaps between the cars were damaged";
}

// Cars as the race moves them, with the clock and the tower changed in the
// same frames.
struct CarRun {
  const char* what;
  int cars;
  // Columns of cars, from the first's left edge a step apart.
  int columns;
  // Pixels between one car's top and the next's in its column.
  int spacing;
  // Pixels up a frame.
  int climb;
  int left_column;
  int column_step;
};

void PrintTo(const CarRun& run, std::ostream* out) { *out << run.what; }

class CarDamage : public ::testing::TestWithParam<CarRun> {};

// However the cars lie, apart or over one another and the texts, the
// frame's damage covers every pixel that changed: what it leaves out would
// never reach the screen.
TEST_P(CarDamage, CoversEveryChangedPixel) {
  const CarRun& run = GetParam();
  scene::FreeTypeText painter;
  scene::RaceScene scene(painter);
  WindowDesign design = LabelAndCarDesign();
  ControlDesign tower = MakeControl(4, ControlKind::kList, {300, 900, 5300, 4400});
  tower.fore = kWhite;
  design.controls.push_back(tower);
  scene.Create(design);
  const int width = 1400;
  const int height = 1700;
  scene.Resize(width, height);
  for (int row = 0; row < 22; ++row) scene.ListAppend(4, "Car " + std::to_string(row));
  scene.DrawChangedControls();
  scene.canvas().damage().Take();

  for (int frame = 0; frame < 24; ++frame) {
    const std::vector<std::uint32_t> before(scene.canvas().data(),
                                            scene.canvas().data() + width * height);
    scene.SetText(1, "0:00:03:" + std::to_string(300 + 17 * frame));
    scene.ListRemove(4, frame % 22);
    scene.ListInsert(4, (frame * 7) % 22, "Car " + std::to_string(frame));
    for (int place = 0; place < run.cars; ++place) {
      const int x = run.left_column + place % run.columns * run.column_step;
      const int y = 300 + place / run.columns * run.spacing - run.climb * frame;
      scene.Blit(3, x, y, 45, 100);
    }
    scene.DrawChangedControls();
    std::vector<bool> covered(static_cast<std::size_t>(width) * height);
    for (const scene::Rect& rect : scene.canvas().damage().rects()) {
      const scene::Rect at = scene::Intersect(rect, {0, 0, width, height});
      for (int y = at.y; y < at.y + at.height; ++y) {
        for (int x = at.x; x < at.x + at.width; ++x)
          covered[static_cast<std::size_t>(y) * width + x] = true;
      }
    }
    long uncovered = 0;
    int first = -1;
    for (int at = 0; at < width * height; ++at) {
      const auto i = static_cast<std::size_t>(at);
      if (covered[i] || scene.canvas().data()[at] == before[i]) continue;
      if (first < 0) first = at;
      ++uncovered;
    }
    ASSERT_EQ(uncovered, 0) << run.what << ": frame " << frame << " left out " << first % width
                            << "," << first / width;
    scene.canvas().damage().Take();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Races, CarDamage,
    ::testing::Values(CarRun{"the grid, cars apart", 22, 2, 120, 2, 1200, -300},
                      CarRun{"a pack, cars over one another", 22, 2, 40, 3, 1200, 20},
                      CarRun{"cars over the clock and the tower", 22, 2, 60, 12, 20, 20},
                      CarRun{"more cars than rectangles kept apart", 44, 6, 200, 1, 150, 200}),
    korvix::testing::PrintedCaseName());

struct CellCase {
  const char* what;
  const char* text;
  // Squeezed into this many pixels when positive.
  int fit_width;
  std::uint32_t rgb;
  std::uint32_t back;
};

void PrintTo(const CellCase& c, std::ostream* out) { *out << c.what; }

class GlyphCells : public ::testing::TestWithParam<CellCase> {};

// A text drawn from glyph cells over its background shows what it shows
// blended glyph by glyph, within the clip and outside it, and a second
// draw in other colours does not reuse the first colours' cells.
TEST_P(GlyphCells, ShowWhatBlendingShows) {
  const CellCase& c = GetParam();
  scene::FreeTypeText painter;
  scene::Font* font = painter.Open(FontDesign{kProportionalFace, 18, true, false, 128});
  ASSERT_NE(font, nullptr);
  const std::u32string text = scene::DecodeUtf8(c.text);
  const scene::Rect clip{14, 0, 150, 40};
  for (const std::uint32_t rgb : {c.rgb, 0x0000FF00u}) {
    scene::Canvas blended;
    scene::Canvas stamped;
    for (scene::Canvas* canvas : {&blended, &stamped}) {
      canvas->Resize(240, 60);
      canvas->Fill({0, 0, 240, 60}, 0x00123456);
      canvas->Fill(clip, c.back);
    }
    scene::TextPainter::Draw(blended, *font, text, 10, 4, c.fit_width, rgb, clip);
    scene::TextPainter::DrawOn(stamped, *font, text, 10, 4, c.fit_width, rgb, c.back, clip);
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 240; ++x) {
        differing += blended.Pixel(x, y) != stamped.Pixel(x, y);
        inked += blended.Pixel(x, y) != c.back && blended.Pixel(x, y) != 0x00123456;
      }
    }
    EXPECT_GT(inked, 50) << c.what << ": no text was drawn";
    EXPECT_EQ(differing, 0) << c.what << " in " << std::hex << rgb;
    EXPECT_EQ(stamped.damage().rects(), blended.damage().rects()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GlyphCells,
    ::testing::Values(CellCase{"the clock", "0:01:23:417", 0, 0x00FFFFFF, 0x00000000},
                      CellCase{"on a coloured background", "Lap 10", 0, 0x00FFFF00, 0x00302010},
                      CellCase{"squeezed until the glyphs meet", "WWWWWWWWWW", 60, 0x00FFFFFF, 0},
                      CellCase{"Japanese", "第1周 スタート", 0, 0x00FFFFFF, 0x00000000},
                      CellCase{"cut by the clip", "WWWWWWWWWWWWWWWW", 0, 0x00FFFFFF, 0}),
    korvix::testing::PrintedCaseName());

// At 144 dots per inch a twip is a tenth of a pixel and a point half as
// many pixels again as at 96; a picture keeps its own pixels.
TEST(Text, AtMoreDotsPerInchPlacesAndTextsGrowPicturesDoNot) {
  scene::FreeTypeText painter;
  scene::RaceScene usual(painter);
  scene::RaceScene dense(painter);
  dense.SetDotsPerInch(144);
  EXPECT_FLOAT_EQ(dense.twips_per_pixel(), 10.0f);
  for (scene::RaceScene* scene : {&usual, &dense}) {
    scene->Create(TowerDesign());
    scene->Resize(800, 700);
    FillTower(*scene);
    scene->DrawChangedControls();
  }
  EXPECT_EQ(usual.PlaceOf(1), (scene::Rect{20, 60, 353, 293}));
  EXPECT_EQ(dense.PlaceOf(1), (scene::Rect{30, 90, 530, 440}));
  EXPECT_EQ(dense.PlaceOf(2).width, 40);
  const auto lit_rows = [](const scene::RaceScene& scene) {
    int rows = 0;
    for (int y = 0; y < 700; ++y) {
      bool lit = false;
      for (int x = 0; x < 800 && !lit; ++x) lit = scene.canvas().Pixel(x, y) != 0;
      rows += lit;
    }
    return rows;
  };
  const double ratio = static_cast<double>(lit_rows(dense)) / lit_rows(usual);
  EXPECT_GT(ratio, 1.3);
  EXPECT_LT(ratio, 1.7);
}

}  // namespace
}  // namespace korvix::wayland
