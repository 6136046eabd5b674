// The ports: what the saver asks of its platform, as intents, one small
// interface each. A backend implements every port (one class may implement
// all of them) and hands them to the saver bundled in `Ports`. Each entry
// point says who calls it and when. No platform header may be included here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/design.h"
#include "toolkit/saver_core.h"

namespace korvix {

// A window of another program as the system names it: the preview pane the
// host hands over on the command line. 0 means "no window".
using WindowHandle = std::intptr_t;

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

// What the system tells about a window handed to the saver as its preview
// pane. All false for a handle that names no window.
struct WindowFacts {
  bool exists = false;
  // The desktop window itself.
  bool desktop = false;
  // A window that can never show a child (Win32: message-only; X11:
  // input-only).
  bool message_only = false;
  // A window of the saver's own process.
  bool own_process = false;
  // It and all its ancestors are shown.
  bool visible = false;
  // Its outer rectangle in screen pixels; all zero when the system cannot
  // tell.
  PixelRect rect;
};

// ---- The program ---------------------------------------------------------------

class Platform {
 public:
  virtual ~Platform() = default;
  // Called once, by Saver::Run from the program's entry point. Creates the
  // race window from `design` (hidden), calls core.OnLoad(), makes the
  // window visible if the program goes on, then runs the platform's event
  // loop and frame clock (RunSaverLoop, toolkit/frame_loop.h) until the core
  // answers kEndNow or no event can come any more. The in-memory toolkit
  // returns once its event queue is empty and no frame is wanted.
  virtual void Run(const WindowDesign& design, SaverCore& core) = 0;
  // Called by start-up, once: the command line after the program's own name.
  virtual std::string ArgumentText() const = 0;
};

// ---- Clock and random ------------------------------------------------------------

class Clock {
 public:
  virtual ~Clock() = default;
  // Called by the start sequence's passes and once by every race frame:
  // milliseconds of a monotonic clock; wraps after 2^32.
  virtual std::uint32_t TickCount() const = 0;
  // Called by ClockSeededRandom::SeedFromClock only: the finest clock
  // reading the system has, to seed from.
  virtual std::uint64_t FineTicks() const = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  // Called by full-screen window preparation and by the race loop's entry:
  // seeds the one generator the race draws from.
  virtual void SeedFromClock() = 0;
  // Called by the lap-time draw and the lane draw, one number each: a
  // uniform value in [0, 1).
  virtual float Next() = 0;
};

// ---- Screen and monitors -------------------------------------------------------------

class Screen {
 public:
  virtual ~Screen() = default;
  // Called by start-up, window layout and the race: twips per pixel along x
  // and y. Constant while the program runs.
  virtual TwipScale TwipsPerPixel() const = 0;
  // Called by start-up (full-screen size), a display change, the grid, the
  // lights and the lane draw: the size, in twips, of the screen the race
  // fills (the primary monitor; hosted on X11, the host's window). Changes
  // only with a display change.
  virtual TwipSize Size() const = 0;
  // Called by full-screen start-up and by every display change: each monitor
  // of the desktop, in the system's order, one of them primary. A backend
  // that knows a single screen answers with that screen, primary.
  virtual std::vector<MonitorArea> Monitors() const = 0;
  // Called by full-screen start-up after the race window is shown, by every
  // display change while covers are up, and by each ending with an empty
  // list. Afterwards one cover lies exactly over each rectangle (screen
  // pixels), and no other: black, borderless, on top, the pointer hidden
  // over it. Its input reaches the core as OnKeyDown, OnKeyPress,
  // OnMouseDown and OnCoverMouseMove. A single-screen backend is only ever
  // given an empty list.
  virtual void CoverMonitors(const std::vector<PixelRect>& covers) = 0;
};

// ---- The race view: the race window and what it shows ---------------------------

// One control of the race window rearranged: what is empty stays as it is.
struct ControlLayout {
  ControlId control = 0;
  std::optional<TwipRect> place;
  std::optional<float> points;
  std::optional<bool> visible;
};

inline ControlLayout PlaceControl(ControlId control, const TwipRect& place) {
  return {control, place, std::nullopt, std::nullopt};
}
inline ControlLayout SizeControlFont(ControlId control, float points) {
  return {control, std::nullopt, points, std::nullopt};
}
inline ControlLayout ShowControl(ControlId control, bool visible) {
  return {control, std::nullopt, std::nullopt, visible};
}

class RaceView {
 public:
  virtual ~RaceView() = default;
  // Called by start-up: the window's caption for the mode, which marks it
  // as the full-screen saver or the preview.
  virtual void SetCaption(std::string_view caption) = 0;
  // Called by start-up (screen or preview pane) and display changes; read by
  // the grid, the start sequence and every race frame. Placement in twips,
  // in the pane's coordinates once the window lives in one.
  virtual void SetPlacement(const TwipRect& place) = 0;
  virtual TwipRect Placement() const = 0;
  // Called by start-up, once: shows the window modelessly, at once; kept
  // above every window that is not itself kept on top when `on_top` (every
  // mode but the preview).
  virtual void Show(bool on_top) = 0;
  // Called by the start sequence at lights out: blanks the window at once,
  // black background and controls only; nothing drawn stays.
  virtual void Blank() = 0;
  // Called by full-screen window preparation and the preview card: the
  // controls' places, font sizes and visibility, each as given.
  virtual void Arrange(const std::vector<ControlLayout>& controls) = 0;
  // Called by the clock (every frame), the banner, the start sequence and
  // the preview card: a label's text, shown at once in its colours.
  virtual void ShowText(ControlId label, std::string_view text) = 0;
  // Called by the timing tower: row `row` of the list now reads `text`; the
  // list keeps its 22 rows.
  virtual void ShowTowerRow(ControlId list, int row, std::string_view text) = 0;
  // Called by the start sequence: the list holds exactly `rows`.
  virtual void ShowGrid(ControlId list, const std::vector<std::string>& rows) = 0;
  // Called by the car and light blits: copies the picture's whole image
  // onto the window with its top-left at (x, y), clipped by the window. Not
  // retained: Blank and any expose wipe it.
  virtual void DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) = 0;
};

// ---- Dialogs -------------------------------------------------------------------------

// Handlers of a modal dialog's events, called by the platform's modal loop.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // The dialog's button was pressed. On kEndNow the platform closes the
  // dialog.
  virtual Verdict OnButtonClick() = 0;
};

// The dialogs are modal windows, run by the platform: the settings and
// password requests show nothing else, so a loop of their own is all they
// need, and each platform has one that keyboard and focus already work in.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Called by start-up in settings and password mode, from inside OnLoad.
  // Creates the dialog from `design`, centred on the screen and kept above
  // every window that is not itself kept on top, shows it and runs its
  // modal loop. Returns kEndNow as soon as a handler answers so, the dialog
  // closed (the platform may end the program at once instead of
  // returning), kGoOn when the dialog was closed (its close box, the
  // system's close command).
  virtual Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) = 0;
};

// ---- Host and instance ------------------------------------------------------------------

class Host {
 public:
  virtual ~Host() = default;
  // Called by start-up in every mode, by the preview's frame and by the idle
  // preview's watch: is a full-screen instance of the saver running? Its
  // race window is captioned `caption`, and from its first moment on it
  // holds the mark ClaimFullScreen takes. Win32 looks for both; a backend
  // whose windows carry no findable titles asks its mark alone.
  virtual bool FullScreenSaverRunning(std::string_view caption) const = 0;
  // Called by start-up in full-screen mode right after the switch is read:
  // takes the system-wide mark of a running full-screen instance, held until
  // the program ends. False when another instance holds it already. Hosted
  // by another program (X11's -window-id, -root), always true.
  virtual bool ClaimFullScreen() = 0;
  // Called by start-up, once: does the host's display-properties window
  // exist under `title`? False where no such host exists (X11).
  virtual bool HostWindowExists(std::string_view title) const = 0;
  // Called by preview start-up: brings the host's window titled `title` to
  // the top without taking the keyboard; nothing when there is none.
  virtual void RaiseHostWindow(std::string_view title) = 0;

  // Called by preview start-up, once, before the pane is used, and by the
  // preview's frame and the idle preview's watch (does it still exist?):
  // the system's facts about the window the command line names.
  virtual WindowFacts DescribePane(WindowHandle pane) const = 0;
  // Called by preview start-up: makes the race window a child of `pane`, at
  // its top-left corner, so that it lives and dies with it. False when the
  // system refused; the window is then left as it was.
  virtual bool ParentInto(WindowHandle pane) = 0;
};

// ---- Pointer -------------------------------------------------------------------------

class Pointer {
 public:
  virtual ~Pointer() = default;
  // Called by full-screen start-up (false: the pointer is hidden over the
  // race window and the covers, however often it was shown before) and by
  // every ending of a full-screen saver (true: it shows again).
  virtual void ShowPointer(bool shown) = 0;
};

// Every port, as the saver takes them.
struct Ports {
  Platform& platform;
  Clock& clock;
  Random& random;
  Screen& screen;
  RaceView& view;
  Dialogs& dialogs;
  Host& host;
  Pointer& pointer;
};

// The ports of a backend class that implements all but the generator, and
// the generator it uses (ClockSeededRandom, toolkit/clock_random.h, for a
// real system).
template <typename Backend>
Ports PortsOf(Backend& backend, Random& random) {
  return Ports{backend, backend, random, backend, backend, backend, backend, backend};
}

}  // namespace korvix
