// The X11 layer against a real X server: window ids that do or do not name
// a window, text extents through the design faces, the sprite upload and a
// blit through the toolkit.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "platform/common/sprites.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/launch_options.h"
#include "platform/x11/launch_target.h"
#include "platform/x11/pixmap_upload.h"
#include "platform/x11/x11_toolkit.h"
#include "quiet_core.h"

namespace korvix::x11 {
namespace {

// Runs the X11 layer against a live server and reads the results back from it. Each test on this
// fixture gets its own connection. The window id tests parse a command line and then ask the
// server about the target; the font and upload tests measure or read back what they made. The
// drawing tests start a toolkit whose event loop calls InRaceWindow, which runs a test's body in
// the mapped window and destroys that window to end the loop. The last tests compare toolkits on
// one or two connections.
class OnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = DisplayConnection::Open();
    ASSERT_NE(connection_, nullptr) << "no X server on DISPLAY";
  }
  Display* display() const { return connection_->display(); }
  // Created unmapped, so a test that needs it visible maps it. The fixture does not destroy it;
  // the server does so when the connection closes.
  Window NewWindow(int width = 64, int height = 64) const {
    return XCreateSimpleWindow(display(), connection_->root(), 0, 0, width, height, 0, 0, 0);
  }
  std::unique_ptr<DisplayConnection> connection_;
};

// ---- Window ids on the server ------------------------------------------------

struct TargetCase {
  const char* what;
  // Builds the command line from a live window's id and a destroyed one's.
  std::function<std::vector<std::string>(Window live, Window gone)> arguments;
  // False ends the test after parsing, before the server is asked about any window.
  bool parses;
  bool window_found;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.what; }

// The widest 64-bit id takes 2 + 16 characters and the terminator, 19 in all, so the buffer has
// room to spare. The error texts are searched for this same lower-case, unpadded form.
std::string Hex(Window window) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%lx", window);
  return text;
}

class TargetTable : public OnServer, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetTable, ChecksTheWindowBeforeDrawing) {
  const Window live = NewWindow();
  const Window gone = NewWindow();
  XDestroyWindow(display(), gone);
  // Makes sure the destroyed id is dead on the server before it goes into a command line.
  XSync(display(), False);
  const TargetCase& expected = GetParam();
  const LaunchOptions options = ParseLaunchOptions(expected.arguments(live, gone), nullptr);
  ASSERT_EQ(options.action == LaunchAction::kRun, expected.parses) << expected.what;
  if (!expected.parses) return;
  // An empty string means that the target can be drawn into.
  const std::string error = MissingTargetError(*connection_, options);
  EXPECT_EQ(error.empty(), expected.window_found) << expected.what << ": " << error;
  if (!expected.window_found) {
    // The error names the window in hex even where the command line gave it in decimal, as the
    // destroyed preview pane does.
    EXPECT_NE(error.find(Hex(options.window_id)), std::string::npos) << error;
  }
}

// The rows are functions because the ids exist only once the server has created the windows.
// "window" and a missing id fail in the parser; a destroyed id and 0x7ffffff0 are well formed and
// fail only when the server is asked.
INSTANTIATE_TEST_SUITE_P(
    Ids, TargetTable,
    ::testing::Values(
        TargetCase{"decimal",
                   [](Window live, Window) {
                     return std::vector<std::string>{"-window-id", std::to_string(live)};
                   },
                   true, true},
        TargetCase{"hex",
                   [](Window live, Window) {
                     return std::vector<std::string>{"-window-id", Hex(live)};
                   },
                   true, true},
        TargetCase{"junk",
                   [](Window, Window) {
                     return std::vector<std::string>{"-window-id", "window"};
                   },
                   false, false},
        TargetCase{"missing", [](Window, Window) { return std::vector<std::string>{"-window-id"}; },
                   false, false},
        TargetCase{"destroyed window",
                   [](Window, Window gone) {
                     return std::vector<std::string>{"-window-id", Hex(gone)};
                   },
                   true, false},
        TargetCase{"no such window",
                   [](Window, Window) {
                     return std::vector<std::string>{"-window-id", "0x7ffffff0"};
                   },
                   true, false},
        TargetCase{"preview pane destroyed",
                   [](Window, Window gone) {
                     return std::vector<std::string>{"/p", std::to_string(gone)};
                   },
                   true, false},
        TargetCase{"preview pane",
                   [](Window live, Window) {
                     return std::vector<std::string>{"/p", std::to_string(live)};
                   },
                   true, true},
        TargetCase{"root", [](Window, Window) { return std::vector<std::string>{"-root"}; }, true,
                   true}),
    korvix::testing::PrintedCaseName());

// ---- Text ----------------------------------------------------------------------

constexpr char kFixedFace[] = "ＭＳ ゴシック";
// One full-width letter more than the fixed face; the two must not be swapped, since the width
// checks depend on it.
constexpr char kProportionalFace[] = "ＭＳ Ｐゴシック";

// The first false is the bold flag, so these designs are all in regular weight.
FontDesign Face(const char* face, float points, bool fixed_pitch) {
  return FontDesign{face, points, false, fixed_pitch, 128};
}

// A machine that has the design faces would choose them and make the expected names wrong, so the
// test skips itself there.
TEST(FontChoice, DesignFacesFallBackToIpaGothic) {
  // setup-deps installs the IPA fonts; the Windows faces come only with Windows.
  if (common::ChooseFamily(Face(kFixedFace, 9, true)) == kFixedFace) {
    GTEST_SKIP() << "this machine has the design faces themselves";
  }
  EXPECT_EQ(common::ChooseFamily(Face(kFixedFace, 9, true)), "IPAGothic");
  EXPECT_EQ(common::ChooseFamily(Face(kProportionalFace, 12, false)), "IPAPGothic");
  // With no face named, the choice goes by pitch; a family that is installed is kept by name, even
  // when the design does not ask for a fixed pitch.
  EXPECT_EQ(common::ChooseFamily(Face("", 9, false)), "IPAPGothic");
  EXPECT_EQ(common::ChooseFamily(Face("IPAGothic", 9, false)), "IPAGothic");
}

TEST_F(OnServer, TextExtentsFollowFaceAndSize) {
  FontCache fonts(display(), connection_->screen());
  XftFont* fixed = fonts.Open(Face(kFixedFace, 9, true));
  XftFont* proportional = fonts.Open(Face(kProportionalFace, 9, false));
  XftFont* large = fonts.Open(Face(kProportionalFace, 18, false));
  ASSERT_TRUE(fixed && proportional && large);
  // Compares pointers: a repeated design must return the font already open, not an equal copy.
  EXPECT_EQ(fonts.Open(Face(kFixedFace, 9, true)), fixed) << "the same design opened twice";

  // Measured and not written down as a number, so the checks hold for whichever face was chosen.
  const int w = fonts.Measure(fixed, "W").width;
  EXPECT_GT(w, 0);
  EXPECT_EQ(fonts.Measure(fixed, "WWWW").width, 4 * w);
  // The narrow letter must take as much room as the wide one, which a proportional face fails.
  EXPECT_EQ(fonts.Measure(fixed, "iiii").width, 4 * w) << "the fixed face is not fixed";
  EXPECT_LT(fonts.Measure(proportional, "iiii").width, fonts.Measure(proportional, "WWWW").width);
  EXPECT_EQ(fonts.Measure(fixed, "").width, 0);

  const TextExtents small_text = fonts.Measure(proportional, "0:00:00:000");
  const TextExtents large_text = fonts.Measure(large, "0:00:00:000");
  // Twice the points should give about twice the size; asking for more than one and a half times
  // leaves room for rounding to whole pixels.
  EXPECT_GT(large_text.width, small_text.width * 3 / 2);
  EXPECT_GT(large_text.height, small_text.height * 3 / 2);
  EXPECT_NEAR(small_text.height, common::PixelSizeOfPoints(9), 5);

  // Japanese texts draw real glyphs, each as wide as two Latin letters.
  const FcChar32 setting = 0x8A2D;  // 設
  // Rules out a placeholder glyph, which could have the right width and still show no character.
  EXPECT_TRUE(XftCharExists(display(), fixed, setting));
  // Two characters of two Latin widths each make 4 * w.
  EXPECT_EQ(fonts.Measure(fixed, "設定").width, 4 * w);
}

// ---- Pictures and the blit -----------------------------------------------------

PixelFormat DefaultFormat(const DisplayConnection& connection) {
  return {DefaultVisual(connection.display(), connection.screen()),
          DefaultDepth(connection.display(), connection.screen()),
          DefaultColormap(connection.display(), connection.screen())};
}

// Brings a pixel into the 0xRRGGBB form of the sprites, whatever order the visual keeps its
// colours in. With a green mask of 0xFF00 the shift is 8, so 0x123456 gives 0x34. Each mask must
// have a bit set, or the search for the shift finds no end, and must be eight bits wide for the
// result to equal a sprite's pixel.
std::uint32_t Rgb(const XImage& image, int x, int y, const PixelFormat& format) {
  const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
  const auto channel = [pixel](unsigned long mask) {
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return static_cast<std::uint32_t>((pixel & mask) >> shift);
  };
  return (channel(format.visual->red_mask) << 16) | (channel(format.visual->green_mask) << 8) |
         channel(format.visual->blue_mask);
}

TEST(Sprites, EveryPictureIsCompiledIn) {
  // Sprites 0 to 10 exist; index 11, checked below, is the first without a picture and must give
  // an empty image.
  for (int sprite = 0; sprite < 11; ++sprite) {
    const RgbImage car = common::EmbeddedPicture(PictureSource::kCar, sprite);
    EXPECT_EQ(car.width, 45) << "car " << sprite;
    EXPECT_EQ(car.height, 100) << "car " << sprite;
  }
  const RgbImage light = common::EmbeddedPicture(PictureSource::kStartLight, 0);
  EXPECT_EQ(light.width, 40);
  EXPECT_EQ(light.height, 40);
  EXPECT_TRUE(common::EmbeddedPicture(PictureSource::kCar, 11).pixels.empty());
  EXPECT_TRUE(DecodeBitmap({}).pixels.empty());
}

TEST_F(OnServer, UploadedPictureHoldsEveryPixel) {
  const PixelFormat format = DefaultFormat(*connection_);
  const PixmapUploader uploader(*connection_);
  // Makes sure the pixels below travel through the shared memory path and not through a fallback.
  EXPECT_TRUE(uploader.uses_shared_memory()) << "a local Xvfb offers MIT-SHM";
  const RgbImage car = common::EmbeddedPicture(PictureSource::kCar, 3);
  const Pixmap pixmap = uploader.Upload(connection_->root(), format, car);
  ASSERT_NE(pixmap, None);
  XImage* image = XGetImage(display(), pixmap, 0, 0, car.width, car.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int wrong = 0;
  for (int y = 0; y < car.height; ++y) {
    for (int x = 0; x < car.width; ++x) {
      // Pixels are stored row by row: column 44 of row 1 is at 1 * 45 + 44 = 89. Each mismatch
      // adds one, so a bad upload gives one failure with a count, not up to 4500 of them.
      wrong += Rgb(*image, x, y, format) != car.pixels[y * car.width + x];
    }
  }
  EXPECT_EQ(wrong, 0);
  XDestroyImage(image);
  // The pixmap lives on the server and belongs to the caller of Upload; destroying the image frees
  // only the client's copy.
  XFreePixmap(display(), pixmap);
}

// Waits up to five seconds for `window` to be mapped.
bool WaitForMap(Display* display, Window window) {
  // A steady clock, so that a change of the system time cannot stretch or cut the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  XEvent event;
  while (std::chrono::steady_clock::now() < deadline) {
    // Does not block, and takes matching events out of the queue. Other structure events of this
    // window met on the way are dropped, so the toolkit's loop will not see them.
    while (XCheckWindowEvent(display, window, StructureNotifyMask, &event)) {
      if (event.type == MapNotify) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Runs `body` inside the toolkit's race window once it is on the screen,
// then takes the window away, which ends the toolkit's event loop.
class InRaceWindow final : public testing::QuietCore {
 public:
  // Keeps references only, so the toolkit and the connection must outlive this object.
  InRaceWindow(X11Toolkit& toolkit, DisplayConnection& connection, std::function<void()> body)
      : toolkit_(toolkit), connection_(connection), body_(std::move(body)) {}
  Verdict OnLoad() override {
    // The same rectangle as the client area in OnePictureWindow.
    toolkit_.SetPlacement({0, 0, 400 * 15.0f, 300 * 15.0f});
    toolkit_.Show(false);
    const Window window = toolkit_.race_screen()->window();
    // The body may read the window with XGetImage, which needs it to be viewable.
    if (WaitForMap(connection_.display(), window)) {
      body_();
    } else {
      // Not fatal on purpose: the code has to go on and destroy the window, or the event loop
      // would not end.
      ADD_FAILURE() << "the race window was not mapped within five seconds";
    }
    XDestroyWindow(connection_.display(), window);
    return Verdict::kGoOn;
  }
  Verdict OnDestroyed() override {
    // Lets a test confirm that the toolkit noticed the loss of its window.
    destroyed = true;
    return Verdict::kGoOn;
  }
  bool destroyed = false;

 private:
  X11Toolkit& toolkit_;
  DisplayConnection& connection_;
  std::function<void()> body_;
};

// A black window with one hidden picture box holding car sprite 5.
WindowDesign OnePictureWindow() {
  WindowDesign design;
  design.caption = "blit test";
  design.client = {0, 0, 400 * 15.0f, 300 * 15.0f};
  // Id 1 is the one the blit test passes to DrawPicture.
  ControlDesign picture = MakeControl(1, ControlKind::kPicture, {1440, 225, 540, 1200});
  // The box itself stays off the screen; its sprite reaches the window through DrawPicture.
  picture.visible = false;
  picture.picture = PictureSource::kCar;
  picture.sprite = 5;
  design.controls.push_back(picture);
  return design;
}

TEST_F(OnServer, CarBlitLandsWhereAsked) {
  const PixelFormat format = DefaultFormat(*connection_);
  X11Toolkit toolkit(*connection_, ParseLaunchOptions({"/s"}, nullptr));
  const RgbImage car = common::EmbeddedPicture(PictureSource::kCar, 5);
  constexpr int kX = 210;
  constexpr int kY = 150;
  // Filled inside the event loop and examined after it. By then the window is gone, but an XImage
  // is a copy in this process.
  XImage* image = nullptr;
  InRaceWindow events(toolkit, *connection_, [&] {
    toolkit.DrawPicture(1, kX, kY);
    XSync(display(), False);
    // Takes ten pixels more on each side: 65 by 120 pixels from (200, 140), so that stray drawing
    // around the car is caught too.
    image = XGetImage(display(), toolkit.race_screen()->window(), kX - 10, kY - 10, car.width + 20,
                      car.height + 20, AllPlanes, ZPixmap);
  });
  // Returns only after the body has run and the window has been destroyed, so the checks below see
  // the finished image.
  toolkit.Run(OnePictureWindow(), events);
  EXPECT_TRUE(events.destroyed);
  ASSERT_NE(image, nullptr);
  int wrong = 0;
  int lit_outside = 0;
  for (int y = 0; y < car.height + 20; ++y) {
    for (int x = 0; x < car.width + 20; ++x) {
      // Moves from the captured area to the sprite: x = 10 is its column 0, x = 54 its last column
      // 44, and x = 55 already lies outside.
      const int sx = x - 10;
      const int sy = y - 10;
      const bool inside = sx >= 0 && sy >= 0 && sx < car.width && sy < car.height;
      const std::uint32_t got = Rgb(*image, x, y, format);
      if (inside) {
        wrong += got != car.pixels[sy * car.width + sx];
      } else {
        // The window is black, so anything but 0 around the car was drawn by the blit.
        lit_outside += got != 0;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the car that differ from its sprite";
  EXPECT_EQ(lit_outside, 0) << "pixels drawn around the car";
  XDestroyImage(image);
}

// A host's window that goes between the launch's check and the toolkit's
// start would never report its end: the program must end there, not run
// on unseen.
TEST_F(OnServer, HostWindowGoneBeforeTheStartEndsTheProgram) {
  const Window gone = NewWindow();
  XDestroyWindow(display(), gone);
  XSync(display(), False);
  // Parsing takes no connection, so a dead id still gives valid options; the loss shows only when
  // the toolkit starts.
  const LaunchOptions options = ParseLaunchOptions({"-window-id", std::to_string(gone)}, nullptr);
  // Runs the block in a child process and passes only if that exits with code 1 and the expected
  // message on stderr. A Run that returned normally would fail the test.
  EXPECT_EXIT(
      {
        // The child's own connection: the fixture's stays the parent's.
        const auto own = DisplayConnection::Open();
        X11Toolkit toolkit(*own, options);
        InRaceWindow events(toolkit, *own, [] {});
        toolkit.Run(OnePictureWindow(), events);
      },
      ::testing::ExitedWithCode(1), "window 0x[0-9a-f]+ to draw into is gone");
}

}  // namespace
}  // namespace korvix::x11

namespace korvix::x11 {
namespace {

// ---- The full-screen mark and the pane facts -------------------------------------

LaunchOptions OwnWindow() { return ParseLaunchOptions({"/s"}, nullptr); }

TEST_F(OnServer, OneFullScreenMarkPerScreenUntilItsHolderGoes) {
  // A second connection stands in for another running instance, since the mark has to be seen
  // across clients.
  auto other = DisplayConnection::Open();
  ASSERT_NE(other, nullptr);
  {
    X11Toolkit first(*connection_, OwnWindow());
    X11Toolkit second(*other, OwnWindow());
    EXPECT_FALSE(second.FullScreenSaverRunning(""));
    EXPECT_TRUE(first.ClaimFullScreen());
    EXPECT_TRUE(second.FullScreenSaverRunning(""));
    // The second claim must fail while the first toolkit lives; both are destroyed at the end of
    // this block.
    EXPECT_FALSE(second.ClaimFullScreen());
  }
  // The first holder's owner window is gone: the mark is free again.
  X11Toolkit third(*other, OwnWindow());
  EXPECT_FALSE(third.FullScreenSaverRunning(""));
  // Claimed through the other connection, so the mark is free to anyone and not just to its former
  // holder.
  EXPECT_TRUE(third.ClaimFullScreen());
}

TEST_F(OnServer, HostedInstancesKeepNoMark) {
  const Window host = NewWindow();
  XMapWindow(display(), host);
  XSync(display(), False);
  X11Toolkit hosted(*connection_,
                    ParseLaunchOptions({"-window-id", std::to_string(host)}, nullptr));
  // The claim reports success, so a hosted start is not held up, yet leaves nothing for the next
  // check to find.
  EXPECT_TRUE(hosted.ClaimFullScreen());
  EXPECT_FALSE(hosted.FullScreenSaverRunning(""));
}

TEST_F(OnServer, DescribesAPaneCandidate) {
  X11Toolkit toolkit(*connection_, OwnWindow());
  const Window shown = NewWindow();
  XMapWindow(display(), shown);
  // Left unmapped, so that it exists without being visible.
  const Window hidden = NewWindow();
  // X demands a border and depth of 0 for an InputOnly window; CopyFromParent is 0. Nothing can be
  // drawn into such a window, and it is reported as message_only even though it is mapped.
  const Window input_only = XCreateWindow(display(), connection_->root(), 0, 0, 8, 8, 0,
                                          CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
  XMapWindow(display(), input_only);
  XSync(display(), False);
  const WindowFacts facts = toolkit.DescribePane(static_cast<WindowHandle>(shown));
  EXPECT_TRUE(facts.exists && facts.visible);
  // own_process stays false here although the window was created on the very connection the
  // toolkit uses.
  EXPECT_FALSE(facts.desktop || facts.message_only || facts.own_process);
  EXPECT_FALSE(toolkit.DescribePane(static_cast<WindowHandle>(hidden)).visible);
  EXPECT_TRUE(toolkit.DescribePane(static_cast<WindowHandle>(input_only)).message_only);
  EXPECT_TRUE(toolkit.DescribePane(static_cast<WindowHandle>(connection_->root())).desktop);
  XDestroyWindow(display(), hidden);
  XSync(display(), False);
  // The same id answered a moment ago. Asking about a dead window makes the server send an error,
  // which must end as exists being false and not end the program.
  EXPECT_FALSE(toolkit.DescribePane(static_cast<WindowHandle>(hidden)).exists);
}

}  // namespace
}  // namespace korvix::x11
