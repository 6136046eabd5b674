// The one interface between the saver and its platform: the window toolkit
// and the handful of system calls the saver makes. Three implementations
// exist, chosen explicitly by whoever constructs the saver: the Win32 layer
// that ships (platform/win32), the native X11 layer (platform/x11) and the
// in-memory toolkit the tests drive (platform/memory). No platform header may
// be included here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/design.h"

namespace korvix {

// A window as the system names it. 0 means "no window".
using WindowHandle = std::intptr_t;
// A drawing surface (device context) that blits read from or write to.
using SurfaceHandle = std::intptr_t;

struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// One monitor of the desktop in screen pixels; the primary monitor's
// top-left corner is (0, 0), so others may lie at negative coordinates.
struct MonitorArea {
  PixelRect rect;
  bool primary = false;
};

struct PixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct TwipScale {
  float x = 15.0f;
  float y = 15.0f;
};

struct TwipSize {
  float width = 0.0f;
  float height = 0.0f;
};

// What the system tells about a window handed to the saver, e.g. as its
// preview pane. All false for a handle that names no window.
struct WindowFacts {
  bool exists = false;
  // The desktop window itself.
  bool desktop = false;
  // A message-only window: never shown, cannot show a child.
  bool message_only = false;
  // A window of the saver's own process.
  bool own_process = false;
  // It and all its ancestors are shown.
  bool visible = false;
};

// Handlers of the race window's events. The toolkit calls them on the one
// thread, only from inside RunStartupWindow: its event loop, or a nested
// ProcessEvents() call.
class RaceWindowEvents {
 public:
  virtual ~RaceWindowEvents() = default;
  // Once, after the window and its controls exist and before it is shown.
  virtual void OnLoad() = 0;
  virtual void OnKeyDown(int key_code) = 0;
  // The character of a key whose key-down did not end the program.
  virtual void OnKeyPress(int char_code) = 0;
  // Any mouse button pressed anywhere over the window, controls included.
  virtual void OnMouseDown(int button) = 0;
  // Pointer position in twips of the window's client area.
  virtual void OnMouseMove(float x_twips, float y_twips) = 0;
  // A press and release of a button over the window.
  virtual void OnClick() = 0;
  // A click that the list control reports as its own.
  virtual void OnListClick() = 0;
  // The window was destroyed or closed (WM_CLOSE) from outside, e.g. by the
  // host closing the preview pane it lives in, once; also a cover window
  // closed from outside.
  virtual void OnDestroyed() = 0;
  // About every interval given to Toolkit::StartWatchTimer, while the
  // program idles in its event loop.
  virtual void OnWatchTimer() = 0;
  // A pointer move over a cover window, in screen pixels. Keys and buttons
  // over a cover window arrive as OnKeyDown, OnKeyPress and OnMouseDown.
  virtual void OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) = 0;
  // The desktop's monitors changed: one was plugged in or out, or a
  // resolution changed. Monitors() and ScreenSize() already tell the new
  // layout.
  virtual void OnDisplayChange() = 0;
};

// Handlers of a modal dialog's events.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // Once, after the dialog and its controls exist, before it is shown.
  virtual void OnLoad(WindowHandle dialog) = 0;
  // The dialog's button was pressed.
  virtual void OnButtonClick() = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // ---- Program -----------------------------------------------------------

  // Called once by the program's entry point. Creates the race window from
  // `design`, runs events.OnLoad(), makes the window visible if the program
  // is still alive, then dispatches events until the program ends. The
  // in-memory toolkit returns once its event queue is empty.
  virtual void RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) = 0;

  // Called by dismissal and dialog handlers. Ends the program at once: no
  // further handler runs and nothing returns.
  [[noreturn]] virtual void EndProgram() = 0;

  // Called by the race loop and the start sequence once per frame. Runs
  // every pending event handler on the calling thread, then returns.
  virtual void ProcessEvents() = 0;

  // Called by the race loop and the start sequence once per frame, just
  // before ProcessEvents. Waits for the next display refresh; input ends
  // the wait early. The in-memory toolkit never waits.
  virtual void WaitForNextFrame() = 0;

  // Called by start-up: the command line after the program's own name.
  virtual std::string ArgumentText() const = 0;

  // Called by window preparation (full-screen start) and by the race loop's
  // entry: seeds the one generator the race draws from.
  virtual void SeedRandomFromClock() = 0;
  // Called by the lap-time draw and the lane draw, one number each: a
  // uniform value in [0, 1).
  virtual float NextRandom() = 0;

  // ---- Screen ----------------------------------------------------------------

  // Called by start-up, window layout and the race: twips per pixel along x
  // and y, from the system's DPI. Constant while the program runs.
  virtual TwipScale ScreenTwipScale() const = 0;
  // Called by start-up (full-screen size), a display change, the grid, the
  // lights and the lane draw: the primary screen's size in twips. Changes
  // only with a display change.
  virtual TwipSize ScreenSize() const = 0;
  // Called by full-screen start-up and by every display change: each monitor
  // of the desktop, in the system's order, one of them primary. A backend
  // that knows a single screen answers with that screen, primary.
  virtual std::vector<MonitorArea> Monitors() const = 0;
  // Called by full-screen start-up after the race window is shown, by every
  // display change while covers are up, and by each ending with an empty
  // list. Afterwards one cover window lies exactly over each rectangle (in
  // screen pixels), and no other: black, borderless, topmost, untitled, not
  // in the taskbar, the cursor hidden over it. Its input reaches the race
  // window's handlers. A single-screen backend is only ever given an empty
  // list and may ignore it.
  virtual void SetCoverWindows(const std::vector<PixelRect>& covers) = 0;

  // ---- The race window (valid from OnLoad on) --------------------------------

  // Called by start-up: the mode's caption, by which other instances find a
  // running full-screen saver.
  virtual void SetCaption(std::string_view caption) = 0;
  // Called by start-up (screen or preview pane); read by the grid, the start
  // sequence and every race frame. Outer placement in twips; for this
  // borderless window also the client area.
  virtual void SetPlacement(const TwipRect& place) = 0;
  virtual TwipRect Placement() const = 0;
  // Called by start-up before it shows the window.
  virtual void SetWindowVisible(bool visible) = 0;
  // Called by start-up: shows the window modelessly, at once.
  virtual void ShowWindow() = 0;
  // Called by start-up for the system calls below (topmost, parenting).
  virtual WindowHandle Handle() const = 0;
  // Called by the blits: the race window's own drawing surface. Not
  // retained: a repaint wipes it.
  virtual SurfaceHandle Surface() const = 0;
  // Called by the start sequence at lights out: repaints at once, black
  // background and controls only.
  virtual void Repaint() = 0;

  // ---- Controls of the race window, by their design id -----------------------

  // Called by the clock, the banner, the start sequence and the preview
  // card; shown at once in the label's colours and font.
  virtual void SetText(ControlId control, std::string_view text) = 0;
  // Called by window layout and the preview card.
  virtual void SetFontSize(ControlId control, float points) = 0;
  // Called by window layout (full-screen start only).
  virtual void SetControlPlacement(ControlId control, const TwipRect& place) = 0;
  // Called by window layout and the preview card (sprite box 0, the list).
  virtual void SetControlVisible(ControlId control, bool visible) = 0;

  // Called by the start sequence (clear, append: the grid) and the timing
  // tower (remove then insert at the same index, so the rows stay 22).
  virtual void ListClear(ControlId list) = 0;
  virtual void ListAppend(ControlId list, std::string_view row) = 0;
  virtual void ListInsert(ControlId list, int index, std::string_view row) = 0;
  virtual void ListRemove(ControlId list, int index) = 0;

  // Called by the car and light blits: a picture box's off-screen image, the
  // source of every blit.
  virtual SurfaceHandle PictureSurface(ControlId picture) const = 0;
  // Called by the car blit: the size of the picture's own image in pixels,
  // which is all a copy from it can carry.
  virtual PixelSize PicturePixelSize(ControlId picture) const = 0;

  // ---- Dialogs -----------------------------------------------------------------

  // Called by start-up in settings and password mode. Creates the dialog
  // from `design`, centred on the screen, runs events.OnLoad(), and returns
  // when the dialog has closed without ending the program (its close box or
  // the system's close command).
  virtual void ShowModalDialog(const WindowDesign& design, DialogEvents& events) = 0;
  // Called by a dialog's button handler: closes the open dialog.
  virtual void UnloadDialog() = 0;

  // ---- System calls --------------------------------------------------------------

  // Called by start-up (a running full-screen instance, the host's window)
  // and the preview watch: a top-level window with exactly this title, or 0.
  virtual WindowHandle FindTopLevelWindow(std::string_view title) const = 0;
  // Called by start-up and the preview watch: does the preview pane exist?
  virtual bool IsWindow(WindowHandle window) const = 0;
  // Called by start-up (hide) and dismissal (show): raises or lowers the
  // cursor's display counter and returns the new value.
  virtual int ShowCursor(bool show) = 0;
  // Called by start-up and the dialogs' Load: keeps `window` above every
  // non-topmost window, position and size unchanged.
  virtual void SetTopmost(WindowHandle window) = 0;
  // Called by start-up for the preview pane: the outer rectangle in screen
  // pixels; leaves `rect` as it was on failure.
  virtual void GetWindowRect(WindowHandle window, PixelRect& rect) const = 0;
  // Called by start-up: makes `child` a child window of `parent` (WS_CHILD,
  // so it lives and dies with the pane), positioned in its client area.
  // False when the system refused; `child` is then left as it was.
  virtual bool SetParent(WindowHandle child, WindowHandle parent) = 0;
  // Called by start-up in preview mode: brings `window` to the top of the
  // z-order without activating it, so a running full-screen saver keeps the
  // keyboard; nothing for 0.
  virtual void BringWindowToTop(WindowHandle window) = 0;
  // Called by the car and light blits: copies `width` x `height` source
  // pixels from (0, 0) onto `destination` at (x, y), clipped by the
  // destination. Callers never ask for more than the source image holds.
  virtual void BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, SurfaceHandle source) = 0;
  // Called by the start sequence and every race frame: milliseconds since
  // the system started; wraps after 2^32.
  virtual std::uint32_t TickCount() const = 0;

  // ---- Reliability -------------------------------------------------------------

  // Called by start-up in preview mode, once, before the pane is used: the
  // system's facts about the window the command line names.
  virtual WindowFacts DescribeWindow(WindowHandle window) const = 0;
  // Called by start-up in full-screen mode right after the switch is read:
  // takes the system-wide mark of a running full-screen instance (held
  // until the program ends). False when another instance holds it already.
  virtual bool ClaimFullScreenMark() = 0;
  // Called by start-up in every mode, and by the preview watch: whether any
  // instance holds the full-screen mark. Closes the gap between a
  // full-screen start and the moment its caption is set.
  virtual bool FullScreenMarkHeld() const = 0;
  // Called by start-up once the preview's single pass has returned: from
  // then on the event loop calls RaceWindowEvents::OnWatchTimer about every
  // `interval_ms`, even when the program has no window left.
  virtual void StartWatchTimer(int interval_ms) = 0;
};

}  // namespace korvix
