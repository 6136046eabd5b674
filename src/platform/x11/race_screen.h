// Form1 on an X screen: a black window with its labels and timing list as
// child windows, and one hidden child window per picture box whose
// background is the box's picture. Turns the window's X events into
// input events for the race window's normaliser; decides nothing itself.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/pixmap_upload.h"
#include "platform/x11/text_window.h"
#include "toolkit/design.h"
#include "toolkit/input.h"

namespace korvix::x11 {

// Twips and pixels at the saver's fixed 96 dots per inch.
inline constexpr float kTwipsPerPixel = 15.0f;
PixelBox ToPixels(const TwipRect& place);
TwipRect ToTwips(const PixelBox& place);

struct PictureBox {
  Window window = None;
  Pixmap pixmap = None;  // the off-screen image blits copy from
  int width = 0;
  int height = 0;
};

struct RaceScreenSetup {
  Window parent = None;
  PixelFormat format;
  // Our own top-level window: no window manager frames or moves it.
  bool override_redirect = true;
  // Hosted in another program's window, the host owns the input.
  bool takes_input = true;
};

class RaceScreen {
 public:
  RaceScreen(const DisplayConnection& connection, FontCache& fonts, const PixmapUploader& uploader,
             InputNormaliser& input);
  ~RaceScreen();
  RaceScreen(const RaceScreen&) = delete;
  RaceScreen& operator=(const RaceScreen&) = delete;

  void Create(const WindowDesign& design, const RaceScreenSetup& setup);

  // None once the window is destroyed.
  Window window() const { return window_; }
  const PixelBox& place() const { return place_; }
  const PixelFormat& format() const { return format_; }
  void MoveResize(const PixelBox& place);

  // nullptr for an id the design lacks or of another kind.
  TextWindow* Text(ControlId id) const;
  const PictureBox* Picture(ControlId id) const;
  PixelBox ControlPlace(ControlId id) const;
  void SetControlPlace(ControlId id, const PixelBox& place);
  void SetControlVisible(ControlId id, bool visible);
  bool ControlVisible(ControlId id) const;
  void SetFontSize(ControlId id, float points);

  // Texts changed since the last call reach the screen; `settle_names`
  // names every window by its text now (before a wait with no end).
  void DrawChangedTexts(bool settle_names = false);
  // Black background, the controls drawn again; nothing of the race stays.
  void Repaint();

  // True when the event was this window's (or one of its controls').
  bool Handle(const XEvent& event);

 private:
  struct Control {
    ControlDesign design;
    FontDesign font;
    std::unique_ptr<TextWindow> text;
    PictureBox picture;
    bool visible = false;
  };

  void CreateControl(const ControlDesign& design);
  void CreatePicture(Control& control);
  void OnKeyPress(XKeyEvent key);
  void OnButtonPress(const XButtonEvent& button);
  void OnButtonRelease(const XButtonEvent& button);
  Control* Find(ControlId id);
  const Control* Find(ControlId id) const;

  const DisplayConnection& connection_;
  FontCache& fonts_;
  const PixmapUploader& uploader_;
  InputNormaliser& input_;
  PixelFormat format_;
  FontDesign window_font_;
  std::map<ControlId, Control> controls_;
  // The text controls and the pictures again, by id, in one small block:
  // every frame looks them up, and the map's nodes lie all over the heap.
  std::vector<TextWindow*> texts_;
  std::vector<TextWindow*> text_by_id_;
  std::vector<PictureBox> picture_by_id_;
  Window window_ = None;
  PixelBox place_;
};

}  // namespace korvix::x11
