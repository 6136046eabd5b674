// The floor the native program is measured against: a bare Xlib loop that
// shows the race's picture (bench/bare_race.h: the lights, the grid start
// in its two columns, the later lanes drawn at each pass, the clock every
// frame, the banner and the tower rows as often as the saver changes them)
// and does nothing else. A full-screen window, the car sprites in pixmaps
// (uploaded as the program uploads them), one XCopyArea a car, and each
// changed text filled and drawn alone with Xft straight onto the window
// (a tower row by itself, not the whole tower): the least an Xlib program
// must send for this picture. 60 frames a second by default, for the
// seconds given: bare_blits SECONDS [HZ].
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bare_race.h"
#include "platform/common/sprites.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/pixmap_upload.h"

namespace {

using korvix::bench::FontOf;
using korvix::bench::TextPlace;

void AddNanoseconds(timespec& at, long nanoseconds) {
  at.tv_nsec += nanoseconds;
  while (at.tv_nsec >= 1'000'000'000) {
    at.tv_nsec -= 1'000'000'000;
    ++at.tv_sec;
  }
}

long long MillisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

XftColor ColourOf(std::uint32_t rgb) {
  XftColor colour{};
  colour.color.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 257);
  colour.color.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 257);
  colour.color.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
  colour.color.alpha = 0xFFFF;
  return colour;
}

class Texts {
 public:
  Texts(Display* display, int screen, Window window, Visual* visual, Colormap colormap)
      : display_(display),
        fonts_(display, screen),
        draw_(XftDrawCreate(display, window, visual, colormap)),
        clock_(fonts_.Open(FontOf(korvix::bench::kClockPlace))),
        banner_(fonts_.Open(FontOf(korvix::bench::kBannerPlace))),
        tower_(fonts_.Open(FontOf(korvix::bench::kTowerPlace))) {}
  ~Texts() { XftDrawDestroy(draw_); }

  void DrawChanged(korvix::bench::BareRace& race) {
    if (race.TakeClockChanged()) Label(korvix::bench::kClockPlace, clock_, race.clock());
    if (race.TakeBannerChanged()) Label(korvix::bench::kBannerPlace, banner_, race.banner());
    if (tower_ == nullptr) return;
    const TextPlace& tower = korvix::bench::kTowerPlace;
    const int line = tower_->ascent + tower_->descent;
    for (int r = 0; r < korvix::bench::kTowerRows; ++r) {
      if (!race.TakeRowChanged(r) || r * line >= tower.height) continue;
      const int top = tower.y + r * line;
      XftDrawRect(draw_, &black_, tower.x, top, tower.width, line);
      const std::string& row = race.row(r);
      XftColor colour = ColourOf(tower.rgb);
      XftDrawStringUtf8(draw_, &colour, tower_, tower.x + korvix::bench::kTowerIndent,
                        top + tower_->ascent, reinterpret_cast<const FcChar8*>(row.data()),
                        static_cast<int>(row.size()));
    }
  }

 private:
  // A text wider than its label is squeezed into it, each glyph moved in
  // proportion, as the program does.
  void Label(const TextPlace& at, XftFont* font, const std::string& text) {
    XftDrawRect(draw_, &black_, at.x, at.y, at.width, at.height);
    if (font == nullptr) return;
    XftColor colour = ColourOf(at.rgb);
    const auto* utf8 = reinterpret_cast<const FcChar8*>(text.data());
    const int length = static_cast<int>(text.size());
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display_, font, utf8, length, &extents);
    const int baseline = at.y + font->ascent;
    if (extents.xOff <= at.width) {
      XftDrawStringUtf8(draw_, &colour, font, at.x, baseline, utf8, length);
      return;
    }
    std::vector<XftGlyphSpec> glyphs;
    int pen = 0;
    for (const char character : text) {
      const FT_UInt glyph = XftCharIndex(display_, font, static_cast<FcChar32>(character));
      XGlyphInfo info{};
      XftGlyphExtents(display_, font, &glyph, 1, &info);
      glyphs.push_back({glyph, static_cast<short>(at.x + pen * at.width / extents.xOff),
                        static_cast<short>(baseline)});
      pen += info.xOff;
    }
    XftDrawGlyphSpec(draw_, &colour, font, glyphs.data(), static_cast<int>(glyphs.size()));
  }

  Display* display_;
  korvix::x11::FontCache fonts_;
  XftDraw* draw_;
  XftFont* clock_;
  XftFont* banner_;
  XftFont* tower_;
  XftColor black_ = ColourOf(0);
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const double hz = argc > 2 ? std::atof(argv[2]) : 60.0;
  const auto connection = korvix::x11::DisplayConnection::Open();
  if (connection == nullptr || hz <= 0) {
    std::fputs("bare_blits: no X display, or no frame rate\n", stderr);
    return 1;
  }
  Display* display = connection->display();
  const int screen = connection->screen();
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, connection->root(), 0, 0, width, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
  XSelectInput(display, window, StructureNotifyMask);
  XMapRaised(display, window);
  // What is drawn before the window is mapped is lost: the grid's rows too.
  for (XEvent event{}; event.type != MapNotify;) XNextEvent(display, &event);
  const korvix::x11::PixelFormat format{DefaultVisual(display, screen),
                                        DefaultDepth(display, screen),
                                        DefaultColormap(display, screen)};
  const korvix::x11::PixmapUploader uploader(*connection);
  std::vector<Pixmap> sprites;
  for (int sprite = 0; sprite < korvix::bench::kCarSprites; ++sprite) {
    sprites.push_back(uploader.Upload(
        window, format, korvix::common::EmbeddedPicture(korvix::PictureSource::kCar, sprite)));
  }
  const Pixmap light = uploader.Upload(
      window, format, korvix::common::EmbeddedPicture(korvix::PictureSource::kStartLight, 0));
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetGraphicsExposures(display, gc, False);
  Texts texts(display, screen, window, format.visual, format.colormap);
  korvix::bench::BareRace race(width, height);
  const auto frames = static_cast<long>(seconds * hz);
  const auto period = static_cast<long>(1e9 / hz);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  timespec deadline = start;
  for (long frame = 0; frame < frames; ++frame) {
    race.Frame(MillisecondsSince(start));
    if (race.cleared()) XClearWindow(display, window);
    if (race.light()) {
      XCopyArea(display, light, window, gc, 0, 0, korvix::bench::kLightSize,
                korvix::bench::kLightSize, race.light_x(), korvix::bench::BareRace::kLightTop);
    }
    for (const korvix::bench::CarBlit& car : race.blits()) {
      XCopyArea(display, sprites[car.sprite], window, gc, 0, 0, korvix::bench::kCarWidth,
                korvix::bench::kCarHeight, car.x, car.y);
    }
    texts.DrawChanged(race);
    XFlush(display);
    AddNanoseconds(deadline, period);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
  }
  XSync(display, False);
  return 0;
}
