// The dialogs on a scaled output: laid out at the scale's dots per inch as
// the Windows dialogs are at them (every place twips over the factor,
// rounded; every text at its points times the dots per inch over 72, as
// the Windows layer asks its fonts for), in a toplevel whose buffers hold
// all of those pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "case_names.h"
#include "platform/common/font_family.h"
#include "platform/common/scene/race_scene.h"
#include "platform/wayland/dialog_size.h"
#include "shell/dialogs.h"

namespace korvix::wayland {
namespace {

// Opens no face: it keeps the pixel size each text was asked at.
class SizeRecorder final : public scene::TextPainter {
 public:
  // Records the asked size in whole pixels and hands back the one shared font whatever the design.
  // The design is the sole argument, so the scale must already be in its points.
  scene::Font* Open(const FontDesign& design) override {
    pixel_sizes.insert(static_cast<int>(std::lround(common::PixelSizeOfPoints(design.points))));
    return &font_;
  }
  // A set, so a size asked by several texts stands here once: the four texts of a dialog leave
  // three sizes. It shows which sizes were asked, not which text asked for which.
  std::set<int> pixel_sizes;

 private:
  class BlankFont final : public scene::Font {
   public:
    // The ascent and the line height stay the same whatever size was asked, so the growth of the
    // expected places between 96 and 192 dots per inch cannot come from the font.
    int ascent() const override { return 10; }
    int line_height() const override { return 12; }

   protected:
    void Render(char32_t, scene::Glyph&) override {}
  };
  BlankFont font_;
};

// One dialog at one scale. The rectangles are in pixels, as x, y, width and height, and the rows
// fill the members by position, so a new member needs a value at the same place in the rows.
struct LayoutCase {
  const char* what;
  WindowDesign (*design)();
  int dots_per_inch;
  scene::Rect client;
  scene::Rect message, credit, publisher, ok;
  // The texts' character heights: the message, the credit line, the
  // publisher's name and the button's window font.
  std::set<int> pixel_sizes;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayout, PlacesAndTextsAsWindowsHasThemAtTheDotsPerInch) {
  const LayoutCase& c = GetParam();
  // Declared before the dialog, which takes it in its constructor, so it is destroyed after it.
  SizeRecorder painter;
  scene::RaceScene dialog(painter);
  // Comes before Create and before twips_per_pixel is read. With 1440 twips to the inch, 144 dots
  // per inch make 10 twips a pixel, and 192 make 7.5.
  dialog.SetDotsPerInch(c.dots_per_inch);
  const WindowDesign design = c.design();
  dialog.Create(design);
  // The client area comes in twips and is rounded to whole pixels. 3705 twips, for instance, are
  // 247 pixels at 15 twips each, 370.5 and so 371 at 10, and 494 at 7.5, which are the settings
  // dialog's three widths.
  const scene::Rect client = scene::ToPixels(design.client, dialog.twips_per_pixel());
  EXPECT_EQ(client, c.client);
  dialog.Resize(client.width, client.height);
  EXPECT_EQ(dialog.PlaceOf(kDialogLabel1), c.message);
  EXPECT_EQ(dialog.PlaceOf(kDialogLabel2), c.credit);
  EXPECT_EQ(dialog.PlaceOf(kDialogLabel3), c.publisher);
  EXPECT_EQ(dialog.PlaceOf(kDialogCommand1), c.ok);
  // Comes last, so that sizes asked during Create, Resize or the look-ups are in the set. The sets
  // must be equal: a size too many fails as much as one missing. 9 points at 144 dots per inch are
  // 9 * 144 / 72 = 18.
  EXPECT_EQ(painter.pixel_sizes, c.pixel_sizes);
}

// Halves round away from zero, as the Windows layer's lround does: 3345
// twips are 334.5 pixels at 144 dots per inch, 335.
INSTANTIATE_TEST_SUITE_P(Dots, DialogLayout,
                         ::testing::Values(LayoutCase{"settings at 96",
                                                      SettingsDialogDesign,
                                                      96,
                                                      {0, 0, 247, 70},
                                                      {18, 12, 223, 13},
                                                      {24, 36, 114, 11},
                                                      {24, 51, 120, 13},
                                                      {180, 50, 43, 17},
                                                      {11, 12, 13}},
                                           LayoutCase{"settings at 144",
                                                      SettingsDialogDesign,
                                                      144,
                                                      {0, 0, 371, 106},
                                                      {27, 18, 335, 20},
                                                      {36, 54, 172, 17},
                                                      {36, 77, 180, 20},
                                                      {270, 75, 65, 25},
                                                      {17, 18, 19}},
                                           LayoutCase{"settings at 192",
                                                      SettingsDialogDesign,
                                                      192,
                                                      {0, 0, 494, 141},
                                                      {36, 24, 446, 26},
                                                      {48, 72, 229, 22},
                                                      {48, 102, 240, 26},
                                                      {360, 100, 87, 33},
                                                      {22, 24, 26}},
                                           // The message in the window's 9 points.
                                           LayoutCase{"password at 144",
                                                      PasswordDialogDesign,
                                                      144,
                                                      {0, 0, 383, 106},
                                                      {23, 23, 342, 18},
                                                      {36, 54, 172, 17},
                                                      {36, 77, 180, 20},
                                                      {270, 75, 65, 25},
                                                      {17, 18, 19}},
                                           LayoutCase{"password at 192",
                                                      PasswordDialogDesign,
                                                      192,
                                                      {0, 0, 510, 141},
                                                      {30, 30, 456, 24},
                                                      {48, 72, 229, 22},
                                                      {48, 102, 240, 26},
                                                      {360, 100, 87, 33},
                                                      {22, 24, 26}}),
                         korvix::testing::PrintedCaseName());

// A picture in pixels, the scale it is shown at, and what should come out: the toplevel's logical
// size and its buffers' size in pixels. The buffers may be larger than the picture: 141 high at
// whole 2 needs 142.
struct SizeCase {
  const char* what;
  int pixel_width, pixel_height;
  BufferScale scale;
  DialogSize logical;
  int buffer_width, buffer_height;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.what; }

class DialogToplevel : public ::testing::TestWithParam<SizeCase> {};

// The scaled logical size has to reach the picture, and rounding counts in its favour. At 1.5 a
// width of 371 needs 247, since 247 * 1.5 = 370.5 rounds to 371; dividing 371 by 1.5 and rounding
// up would give 248.
TEST_P(DialogToplevel, TheLeastLogicalSizeWhoseBuffersHoldThePicture) {
  const SizeCase& c = GetParam();
  const DialogSize logical = DialogSizeHolding(c.pixel_width, c.pixel_height, c.scale);
  EXPECT_EQ(logical.width, c.logical.width);
  EXPECT_EQ(logical.height, c.logical.height);
  EXPECT_EQ(ScaledLength(logical.width, c.scale), c.buffer_width);
  EXPECT_EQ(ScaledLength(logical.height, c.scale), c.buffer_height);
  // One logical pixel less has to fall short, which proves the size the least one. At 1.5 and a
  // height of 106, 71 gives 106.5, rounded to 107, while 70 gives 105.
  EXPECT_LT(ScaledLength(logical.width - 1, c.scale), c.pixel_width);
  EXPECT_LT(ScaledLength(logical.height - 1, c.scale), c.pixel_height);
}

// The settings dialog's pixels at each scale's dots per inch (the table
// above), and lengths a scale changed later leaves.
INSTANTIATE_TEST_SUITE_P(
    Scales, DialogToplevel,
    ::testing::Values(
        SizeCase{"whole 1", 247, 70, {1, false}, {247, 70}, 247, 70},
        SizeCase{"fractional 1.25", 309, 88, {1.25, true}, {247, 70}, 309, 88},
        SizeCase{"fractional 1.5", 371, 106, {1.5, true}, {247, 71}, 371, 107},
        SizeCase{"fractional 1.75", 433, 123, {1.75, true}, {248, 70}, 434, 123},
        SizeCase{"whole 2", 494, 141, {2, false}, {247, 71}, 494, 142},
        SizeCase{"whole 3", 742, 211, {3, false}, {248, 71}, 744, 213},
        SizeCase{
            "a picture of 96 dots per inch at whole 2", 255, 70, {2, false}, {128, 35}, 256, 70},
        SizeCase{
            "a picture of 192 dots per inch at 1", 494, 141, {1, false}, {494, 141}, 494, 141}),
    korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::wayland
