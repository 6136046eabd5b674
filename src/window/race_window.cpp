/*
 * Describes the race window, rearranges it for a full-screen race and holds the drawing and unit
 * helpers the race uses. RaceWindowDesign only fills in a description, while the other functions
 * work on the view, screen or host passed in. Places in the design are in twips, and
 * WindowHeightPixels and CarTopRow turn twips into pixels.
 */
#include "window/race_window.h"

namespace korvix {
namespace {

// The letters are full-width and the two names differ in just one of them, so retyping them in
// ASCII would no longer spell these names.
constexpr char kFixedPitchFace[] = "ＭＳ ゴシック";
constexpr char kProportionalFace[] = "ＭＳ Ｐゴシック";

ControlDesign Label(ControlId id, TwipRect place, Colour fore, float points) {
  ControlDesign label = MakeControl(id, ControlKind::kLabel, place);
  label.fore = fore;
  label.back = kBlack;
  label.has_font = true;
  label.font = FontDesign{kProportionalFace, points, true, false, 128};
  return label;
}

ControlDesign TimingList() {
  ControlDesign list = MakeControl(kList1, ControlKind::kList, {360, 1800, 1332, 564});
  list.enabled = false;
  list.fore = kWhite;
  list.back = kBlack;
  return list;
}

// The control starts hidden and serves as the source that BlitCar and BlitStartLight name by id
// when they draw.
ControlDesign Picture(ControlId id, TwipRect place, PictureSource source, int sprite) {
  ControlDesign picture = MakeControl(id, ControlKind::kPicture, place);
  picture.visible = false;
  picture.picture = source;
  picture.sprite = sprite;
  return picture;
}

}  // namespace

WindowDesign RaceWindowDesign() {
  WindowDesign form;
  form.caption = "Form1";
  form.client = {0, 0, 5916, 4968};
  form.border = BorderStyle::kNone;
  form.in_taskbar = false;
  form.icon = IconId::kWindow;
  form.back = kBlack;
  form.font = FontDesign{kFixedPitchFace, 9.0f, false, true, 128};
  form.controls.push_back(Label(kLabel1, {180, 180, 2220, 420}, kWhite, 18.0f));
  form.controls.push_back(Label(kLabel2, {225, 675, 1185, 240}, kRed, 12.0f));
  form.controls.push_back(TimingList());
  form.controls.push_back(Picture(kPicture2, {2640, 120, 480, 480}, PictureSource::kStartLight, 0));
  // The index sets both the control id and the sprite number, so Picture1(3), id 7, carries sprite
  // 3. BlitCar relies on that match.
  for (int sprite = 0; sprite < kCarSpriteCount; ++sprite) {
    // Only Picture1(0) is ever shown, by the preview card, at this place.
    form.controls.push_back(
        Picture(Picture1(sprite), {1440, 225, 540, 1200}, PictureSource::kCar, sprite));
  }
  return form;
}

void PrepareRaceWindow(RaceView& view, Random& random) {
  random.SeedFromClock();
  // The clock, the banner and the tower share one left edge.
  const TwipRect clock{300, 100, 2200, 500};
  // These places replace the designed ones: the banner, for instance, moves from (225, 675) to
  // (300, 600).
  view.Arrange({ShowControl(Picture1(0), false), PlaceControl(kLabel1, clock),
                SizeControlFont(kLabel1, 18.0f),
                PlaceControl(kLabel2, {clock.left, 600, 2000, 500}),
                PlaceControl(kList1, {clock.left, 900, 5300, 4400})});
}

float WindowHeightPixels(const RaceView& view, const Screen& screen) {
  return view.Placement().height / screen.TwipsPerPixel().y;
}

// The rise is turned into twips, subtracted, and the rest divided back into pixels. With 9000
// twips, a rise of 100 and 15 twips per pixel, (9000 - 1500) / 15 gives row 500 of a window 600
// pixels high.
float CarTopRow(float height_twips, std::int16_t rise, float scale_y) {
  return (height_twips - rise * scale_y) / scale_y;
}

void BlitCar(RaceView& view, int sprite, std::int32_t x, std::int32_t y) {
  view.DrawPicture(Picture1(sprite), x, y);
}

void BlitStartLight(RaceView& view, std::int32_t x, std::int32_t y) {
  view.DrawPicture(kPicture2, x, y);
}

bool FullScreenInstanceRunning(const Host& host) {
  return host.FullScreenSaverRunning(kSaverCaption);
}

}  // namespace korvix
