// The monitors of the X screen and their refresh: RandR's monitors (which
// join a tiled panel into one and follow `xrandr --setmonitor`), its CRTCs
// on a server older than RandR 1.5, Xinerama's screens where RandR is
// missing or sees one monitor while Xinerama sees more (a nested server's
// desk of several screens, drivers that join heads), and the one whole
// screen where there is none of them.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/text_window.h"

namespace korvix::x11 {

// The rate a race is paced at when no monitor tells its own.
inline constexpr double kFallbackRefreshHz = 60.0;

struct DeskMonitor {
  PixelBox area;  // in root-window pixels
  bool primary = false;
  double refresh_hz = 0.0;  // 0: not known
};

// Refresh rate of a mode from its timings; 0 when they tell none (a virtual
// server's modes carry no dot clock). Interlaced modes show two fields per
// frame, double-scanned ones each line twice.
double RefreshRateOfMode(unsigned long dot_clock, unsigned int h_total, unsigned int v_total,
                         bool interlaced, bool double_scan);

// The frame rate to pace at for a monitor's refresh: the refresh itself, or
// the fallback where it is unknown or beyond what a monitor shows.
double PacingRate(double refresh_hz);

// Exactly one monitor marked primary: the one the server marks, else the
// first. Empty stays empty.
void MarkPrimary(std::vector<DeskMonitor>& monitors);

// RandR's monitors, unless it sees at most one and Xinerama sees more: then
// Xinerama's, at the refresh of RandR's one monitor.
std::vector<DeskMonitor> BelievedMonitors(std::vector<DeskMonitor> randr,
                                          std::vector<DeskMonitor> xinerama);

// The same places, marks and refresh rates, in the same order.
bool SameMonitors(const std::vector<DeskMonitor>& one, const std::vector<DeskMonitor>& other);

// The monitor whose area holds the centre of `box` (root pixels), else the
// primary one; nullptr for an empty desk.
const DeskMonitor* MonitorShowing(const std::vector<DeskMonitor>& monitors, const PixelBox& box);

class DeskWatch {
 public:
  // Asks to hear of every change of the screen's monitors.
  DeskWatch(Display* display, Window root);

  // Never empty: without RandR or Xinerama, the whole screen.
  std::vector<DeskMonitor> Read() const;
  // True for the event that tells a change of monitors or modes; Xlib's
  // idea of the screen's size is brought up to date.
  bool IsChange(XEvent& event) const;

 private:
  std::vector<DeskMonitor> ReadRandR(bool poll) const;
  std::vector<DeskMonitor> ReadRandRMonitors(const std::vector<DeskMonitor>& crtcs) const;
  std::vector<DeskMonitor> ReadXinerama() const;

  Display* display_;
  Window root_;
  bool randr_ = false;
  bool randr_monitors_ = false;  // RandR 1.5
  int randr_event_base_ = 0;
};

}  // namespace korvix::x11
