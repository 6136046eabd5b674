// Form1 on the desktop: a borderless black popup with its labels, the
// owner-drawn timing list and the hidden picture boxes. Turns the window's
// messages into RaceWindowEvents; decides nothing itself.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>

#include "platform/win32/gdi_objects.h"
#include "platform/win32/picture_box.h"
#include "platform/win32/screen_metrics.h"
#include "toolkit/blit_batch.h"
#include "toolkit/design.h"
#include "toolkit/input.h"
#include "toolkit/saver_core.h"

namespace korvix::win32 {

class RaceForm {
 public:
  RaceForm(HINSTANCE instance, const ScreenMetrics& screen, RaceWindowEvents& events);
  ~RaceForm();
  RaceForm(const RaceForm&) = delete;
  RaceForm& operator=(const RaceForm&) = delete;

  // Creates the window, hidden, and every control of `design`. False when
  // the system refused the window.
  bool Create(const WindowDesign& design);

  // nullptr once the window is destroyed.
  HWND window() const { return window_; }
  // The class has CS_OWNDC: this DC is the window's for its whole life.
  HDC surface() const { return surface_; }

  // Creates the twelve sprite boxes and loads their bitmaps, which Create
  // leaves for later: nothing needs them before the first blit (or a box
  // shown), and the window and its first texts are on the screen sooner
  // without them. Called by Picture and SetControlVisible; once.
  void CreatePictures();

  // The child window of a control; nullptr for an id the design lacks, and
  // for a picture box not created yet.
  HWND ControlWindow(ControlId id) const;
  // nullptr unless `id` is a picture box; creates the boxes when asked for
  // the first.
  const PictureBox* Picture(ControlId id);
  // Copies the picture's whole image onto the window at `at` once the frame
  // is over (DrawQueuedBlits): nothing when its resource is missing.
  void QueueBlit(ControlId picture, POINT at);
  // What the frame queued, drawn in groups, each handed to the display on
  // its own. Called before the thread waits, and before the window is drawn
  // on otherwise.
  void DrawQueuedBlits();
  // A label has painted itself: what it drew goes to the display before
  // the first group, apart from the cars; with no blits, with the wait.
  void NoteLabelPainted() { label_painted_ = true; }
  // The window was drawn on, or its controls changed: every blit is drawn
  // again.
  void ForgetShownBlits() { blits_.Forget(); }

  // A picture box not created yet takes the setting with it when it is; a
  // control held back until the window is shown, when it is shown.
  void SetControlVisible(ControlId id, bool visible);
  // The labels, the list and the buttons are created hidden and shown only
  // once the window's first image has gone to the display: under Wine a
  // child painted while the new window is drawn can send that image, the
  // whole screen, before the window's exposure is taken, which sends it
  // again (at 3840x2160 two 33 MB images before the first frame). Shown
  // after, each sends only its own place.
  void ShowHeldControls();
  // Replaces the control's own font by one `points` large.
  void SetFontSize(ControlId id, float points);

  // The primary screen's size in pixels. GetSystemMetrics asks Wine's
  // display cache each time, a quarter of a millisecond, and the grid reads
  // the size for every car: a top-level window, which hears of every change
  // of mode, keeps it until the next; a child in a preview pane, which does
  // not, reads it each time.
  SIZE ScreenPixels();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Control {
    ControlDesign design;
    HWND window = nullptr;
    OwnedFont font;     // empty: the control shows the window's font
    bool held = false;  // created hidden until ShowHeldControls
    std::unique_ptr<PictureBox> picture;
  };

  bool RegisterClassOnce() const;
  void CreateControl(const ControlDesign& design);
  std::unique_ptr<PictureBox> CreatePicture(const ControlDesign& design, PixelBox place) const;
  HFONT FontOf(const Control& control) const;
  const Control* FindControl(HWND window) const;

  LRESULT OnPaint(HWND window);
  LRESULT OnControlColour(HDC dc, HWND control);
  LRESULT OnMeasureItem(MEASUREITEMSTRUCT& item) const;
  LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT DrawLabel(const Control& control, const DRAWITEMSTRUCT& item) const;
  LRESULT DrawListRow(const Control& control, const DRAWITEMSTRUCT& item) const;
  LRESULT OnCommand(WPARAM wparam, HWND control_window);
  LRESULT OnMouseMove(LPARAM lparam);
  LRESULT OnClose(HWND window);
  LRESULT OnDestroy();

  HINSTANCE instance_;
  const ScreenMetrics& screen_;
  RaceWindowEvents& events_;
  InputNormaliser input_{events_};
  Colour back_ = kBlack;
  FontDesign window_font_design_;
  OwnedFont window_font_;
  BrushCache brushes_;
  std::map<ControlId, Control> controls_;
  HWND window_ = nullptr;
  HDC surface_ = nullptr;
  BlitBatch blits_;
  bool label_painted_ = false;
  std::optional<SIZE> screen_pixels_;
};

}  // namespace korvix::win32
