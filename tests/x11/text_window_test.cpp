// A label drawn in steps, one changed text after another, against the same
// text drawn whole in a fresh label: the pixels must be the same, whichever
// way the step drew (glyph cells, or the glyphs from the first changed one).
// And the name that follows a label's text, held back while it keeps
// changing.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/text_window.h"

namespace korvix::x11 {
namespace {

// Compares label pixels read back from the X server, and reads the window name a label publishes.
// The fixture opens a connection, a font and a mapped parent window; Label() then creates visible
// labels in that parent and Pixels() copies one back as a flat list. The table test steps one
// label through a row's texts and checks it against a new label after each step. The last test
// follows the name property over time and so depends on real waiting.
struct StepCase {
  const char* what;
  // The first is drawn whole and only later ones are compared, so a row needs at least two to test
  // anything.
  std::vector<const char*> texts;  // drawn one after another
  int width;                       // of the label, in pixels
};

void PrintTo(const StepCase& steps, std::ostream* out) { *out << steps.what; }

class LabelsOnServer : public ::testing::Test {
 protected:
  static constexpr int kHeight = 40;

  void SetUp() override {
    connection_ = DisplayConnection::Open();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(connection_, nullptr) << "no X server on DISPLAY";
    fonts_ = std::make_unique<FontCache>(display(), connection_->screen());
    // The race clock's design: the proportional face, 18 points, bold.
    font_ = fonts_->Open(FontDesign{"ＭＳ Ｐゴシック", 18.0f, true, false, 128});
    ASSERT_NE(font_, nullptr);
    format_ = {DefaultVisual(display(), connection_->screen()),
               DefaultDepth(display(), connection_->screen()),
               DefaultColormap(display(), connection_->screen())};
    XSetWindowAttributes attributes{};
    // Keeps a window manager from taking over the window, so that mapping it shows it directly.
    // XGetImage fails on a window that is not viewable.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display(), connection_->screen());
    parent_ =
        XCreateWindow(display(), connection_->root(), 0, 0, 1000, 200, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display(), parent_);
  }

  void TearDown() override {
    // The connection is null when opening it failed, and display() would then dereference it.
    if (connection_ != nullptr) XDestroyWindow(display(), parent_);
  }

  Display* display() const { return connection_->display(); }

  // Shown at once because its pixels can be read only while it is viewable. A label borrows the
  // fixture's connection, parent and font, so it must be gone before TearDown; the tests hold it
  // in locals.
  std::unique_ptr<TextWindow> Label(int y, int width) {
    auto label =
        std::make_unique<TextWindow>(*connection_, format_, parent_, TextKind::kLabel,
                                     PixelBox{10, y, width, kHeight}, TextColours{}, font_);
    label->SetVisible(true);
    return label;
  }

  // Goes row by row from the top, so two labels of equal width can be compared index by index. An
  // empty result means that the server gave no image.
  std::vector<unsigned long> Pixels(const TextWindow& label) {
    XSync(display(), False);
    XImage* image = XGetImage(display(), label.window(), 0, 0, label.place().width, kHeight,
                              AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (image == nullptr) return pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < label.place().width; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
  }

  // Declared before the font cache so that it is destroyed after it: the cache was built on this
  // connection's display.
  std::unique_ptr<DisplayConnection> connection_;
  std::unique_ptr<FontCache> fonts_;
  XftFont* font_ = nullptr;
  PixelFormat format_;
  Window parent_ = None;
};

class LabelSteps : public LabelsOnServer, public ::testing::WithParamInterface<StepCase> {};

// Takes pixel 0 as unlit, which fits labels on a background whose pixel value is 0.
bool AnyLit(const std::vector<unsigned long>& pixels) {
  for (unsigned long pixel : pixels) {
    if (pixel != 0) return true;
  }
  return false;
}

TEST_P(LabelSteps, StepByStepDrawsWhatAWholeDrawingDraws) {
  const StepCase& steps = GetParam();
  const auto stepped = Label(10, steps.width);
  stepped->SetText(steps.texts.front());
  // Puts a complete first drawing in place, so that each later step has something to change.
  stepped->DrawNow();
  for (std::size_t step = 1; step < steps.texts.size(); ++step) {
    const std::string text = steps.texts[step];
    stepped->SetText(text);
    stepped->DrawIfChanged();
    // A new label for each step has no earlier text to build on. At y = 10 + 2 * 40 = 90 it lies
    // clear of the stepped label, which ends at 50.
    const auto whole = Label(10 + 2 * kHeight, steps.width);
    whole->SetText(text);
    whole->DrawNow();
    const std::vector<unsigned long> expected = Pixels(*whole);
    ASSERT_FALSE(expected.empty());
    // Two blank labels would compare equal, so the reference itself must show something, and must
    // show nothing for the empty text.
    EXPECT_EQ(AnyLit(expected), !text.empty()) << steps.what << ": " << text;
    EXPECT_TRUE(Pixels(*stepped) == expected)
        << steps.what << ": step " << step << " to \"" << text << "\" differs";
  }
}

// The rows vary where the first change falls: in the last digits, or at the fourth character from
// "0:00:59:999" to "0:01:00:016". Going from eleven characters to twelve and back must leave no
// remains of the longer text. The widths 140 and 60 repeat this with squeezed glyphs.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelSteps,
    ::testing::Values(
        StepCase{"the clock's last digits",
                 {"0:00:01:234", "0:00:01:250", "0:00:01:267", "0:00:01:284"},
                 300},
        StepCase{"the clock over a minute and an hour",
                 {"0:00:59:999", "0:01:00:016", "0:59:59:990", "1:00:00:007"},
                 300},
        StepCase{"longer, shorter, empty and back",
                 {"0:00:00:000", "10:00:00:000", "9:59:59:999", "", "0:00:00:017"},
                 300},
        StepCase{"squeezed a little, as a substitute face is",
                 {"0:00:01:234", "0:00:01:250", "0:00:09:999", "0:00:10:016"},
                 140},
        StepCase{"squeezed into a narrow label", {"0:00:01:234", "0:00:01:250", "0:00:02:001"}, 60},
        StepCase{"Japanese among the digits", {"ラップ 1/50", "ラップ 2/50", "0:00:01:250"}, 300}));

TEST_F(LabelsOnServer, TheNameFollowsTheTextAFewTimesASecond) {
  const auto label = Label(10, 300);
  // Asks the server for the property, so it sees what other clients would see.
  const auto name = [&] {
    XSync(display(), False);
    return connection_->Utf8Property(label->window(), connection_->net_wm_name());
  };
  label->SetText("0:00:01:234");
  EXPECT_EQ(name(), "0:00:01:234") << "a text after a quiet spell names the window at once";
  label->SetText("0:00:01:250");
  label->DrawIfChanged();
  EXPECT_EQ(name(), "0:00:01:234") << "a frame later the name is held back";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // This text was drawn before the wait, so nothing is left to draw, yet the call must still
  // publish the name that was held back.
  label->DrawIfChanged();
  EXPECT_EQ(name(), "0:00:01:250") << "a quarter of a second on, the next drawing names it";
  label->SetText("0:00:01:267");
  // Comes right after the last publication, where the name would otherwise be held back again.
  label->PublishName(true);
  EXPECT_EQ(name(), "0:00:01:267") << "named at once before a wait with no end";
}

}  // namespace
}  // namespace korvix::x11
