/*
 * Builds the list of monitors from whatever the X server offers and tells when it has to be read
 * again. Read() asks RandR first, lets Xinerama overrule it when that sees more, falls back to the
 * whole screen, and last settles the primary mark. The constructor finds out once which RandR
 * calls the server supports, and the readers rely on those flags. The free functions hold the
 * decisions and need no display, only the lists or numbers handed to them.
 */
#include "platform/x11/desk.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace korvix::x11 {
namespace {

// Beyond this no monitor refreshes; a mode claiming more is garbage.
constexpr double kHighestRefreshHz = 1000.0;
// Both limits are inclusive, and an unknown rate of 0 falls below this one, so it needs no test of
// its own.
constexpr double kLowestRefreshHz = 10.0;

// Right and bottom edges are outside: with monitors at 0 and 1920, each 1920 wide, x = 1920
// belongs to the second alone.
bool Holds(const PixelBox& area, int x, int y) {
  return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

struct ResourcesDeleter {
  void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct CrtcDeleter {
  void operator()(XRRCrtcInfo* crtc) const { XRRFreeCrtcInfo(crtc); }
};
struct MonitorsDeleter {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

// A CRTC names its mode only by id; the timings are in the resources' shared mode table. An id not
// listed there gives 0, the mark for an unknown rate.
double RefreshOf(const XRRScreenResources& resources, RRMode mode) {
  for (int i = 0; i < resources.nmode; ++i) {
    const XRRModeInfo& info = resources.modes[i];
    if (info.id != mode) continue;
    return RefreshRateOfMode(info.dotClock, info.hTotal, info.vTotal,
                             (info.modeFlags & RR_Interlace) != 0,
                             (info.modeFlags & RR_DoubleScan) != 0);
  }
  return 0.0;
}

bool ShowsOutput(const XRRCrtcInfo& crtc, RROutput output) {
  return std::find(crtc.outputs, crtc.outputs + crtc.noutput, output) !=
         crtc.outputs + crtc.noutput;
}

}  // namespace

double RefreshRateOfMode(unsigned long dot_clock, unsigned int h_total, unsigned int v_total,
                         bool interlaced, bool double_scan) {
  // Any zero timing would lead to a division by zero or a meaningless rate.
  if (dot_clock == 0 || h_total == 0 || v_total == 0) return 0.0;
  double lines = v_total;
  if (double_scan) lines *= 2.0;
  if (interlaced) lines /= 2.0;
  // A clock of 148500000 with totals of 2200 by 1125 gives 60 Hz. Interlaced at 74250000, the
  // lines halve to 562.5 and the result is 60 again.
  return static_cast<double>(dot_clock) / (static_cast<double>(h_total) * lines);
}

double PacingRate(double refresh_hz) {
  return refresh_hz >= kLowestRefreshHz && refresh_hz <= kHighestRefreshHz ? refresh_hz
                                                                           : kFallbackRefreshHz;
}

void MarkPrimary(std::vector<DeskMonitor>& monitors) {
  if (monitors.empty()) return;
  auto primary = std::find_if(monitors.begin(), monitors.end(),
                              [](const DeskMonitor& monitor) { return monitor.primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  // Compares addresses, not marks, so when several monitors come in marked only the first of them
  // keeps it.
  for (DeskMonitor& monitor : monitors) monitor.primary = &monitor == &*primary;
}

// As XScreenSaver does: a server whose heads are joined into one RandR
// screen still tells them apart through Xinerama.
std::vector<DeskMonitor> BelievedMonitors(std::vector<DeskMonitor> randr,
                                          std::vector<DeskMonitor> xinerama) {
  // One RandR monitor against two Xinerama screens picks Xinerama; one against one stays with
  // RandR, which knows the refresh. With RandR empty, any Xinerama screen wins.
  if (randr.size() > 1 || xinerama.size() <= randr.size()) return randr;
  const double refresh_hz = randr.empty() ? 0.0 : randr.front().refresh_hz;
  for (DeskMonitor& monitor : xinerama) {
    monitor.refresh_hz = refresh_hz;
    // Clears the mark ReadXinerama() put on its first screen; MarkPrimary() sets it again at the
    // end of Read().
    monitor.primary = false;
  }
  return xinerama;
}

bool SameMonitors(const std::vector<DeskMonitor>& one, const std::vector<DeskMonitor>& other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [](const DeskMonitor& a, const DeskMonitor& b) {
                      // Rates are compared exactly: the same timings go through the same
                      // arithmetic and give the same value, so any difference counts as a change.
                      return a.area.x == b.area.x && a.area.y == b.area.y &&
                             a.area.width == b.area.width && a.area.height == b.area.height &&
                             a.primary == b.primary && a.refresh_hz == b.refresh_hz;
                    });
}

const DeskMonitor* MonitorShowing(const std::vector<DeskMonitor>& monitors, const PixelBox& box) {
  // The centre decides, not the corner: a box at x = 1900 and 100 wide has its centre at 1950, so
  // it belongs to a monitor starting at 1920.
  const int x = box.x + box.width / 2;
  const int y = box.y + box.height / 2;
  const DeskMonitor* primary = nullptr;
  for (const DeskMonitor& monitor : monitors) {
    if (Holds(monitor.area, x, y)) return &monitor;
    if (monitor.primary) primary = &monitor;
  }
  // Reached when the centre lies in a gap or off the desk. The result points into the caller's
  // vector and dies with it, and is null too when no monitor is marked.
  return primary;
}

DeskWatch::DeskWatch(Display* display, Window root) : display_(display), root_(root) {
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // The CRTC calls need RandR 1.2 and the monitor list needs 1.5. The order matters: the version
  // may be asked only once the extension is known to be there.
  randr_ = XRRQueryExtension(display, &randr_event_base_, &error_base) == True &&
           XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || minor >= 2);
  randr_monitors_ = randr_ && (major > 1 || minor >= 5);
  if (randr_) XRRSelectInput(display, root, RRScreenChangeNotifyMask);
}

std::vector<DeskMonitor> DeskWatch::Read() const {
  // The cheap answer first: asking the server to probe its outputs can
  // take a real one a noticeable while.
  std::vector<DeskMonitor> monitors = ReadRandR(false);
  // An empty answer may only mean that the server has not looked at its outputs yet, so the slow
  // probe gets one try.
  if (monitors.empty()) monitors = ReadRandR(true);
  monitors = BelievedMonitors(std::move(monitors), ReadXinerama());
  // The size comes from Xlib's own record of the screen, which IsChange() keeps current.
  if (monitors.empty()) {
    const int screen = DefaultScreen(display_);
    monitors.push_back(
        {{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)}, true, 0.0});
  }
  MarkPrimary(monitors);
  return monitors;
}

std::vector<DeskMonitor> DeskWatch::ReadRandR(bool poll) const {
  if (!randr_) return {};
  std::unique_ptr<XRRScreenResources, ResourcesDeleter> resources(
      poll ? XRRGetScreenResources(display_, root_)
           : XRRGetScreenResourcesCurrent(display_, root_));
  if (resources == nullptr) return {};
  const RROutput primary = XRRGetOutputPrimary(display_, root_);
  std::vector<DeskMonitor> monitors;
  for (int i = 0; i < resources->ncrtc; ++i) {
    std::unique_ptr<XRRCrtcInfo, CrtcDeleter> crtc(
        XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[i]));
    // A CRTC without a mode or outputs is switched off and shows nothing.
    if (crtc == nullptr || crtc->mode == None || crtc->noutput == 0) continue;
    monitors.push_back(
        {{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)},
         primary != None && ShowsOutput(*crtc, primary),
         RefreshOf(*resources, crtc->mode)});
  }
  if (monitors.empty() || !randr_monitors_) return monitors;
  // The CRTC list is still needed here: it supplies the refresh rates, and it is the answer if the
  // monitor list comes back empty.
  std::vector<DeskMonitor> joined = ReadRandRMonitors(monitors);
  return joined.empty() ? monitors : joined;
}

// The active monitors, each at the refresh of the CRTC under its centre: a
// tiled panel's CRTCs all run one mode, and a monitor made by hand may name
// no output at all.
std::vector<DeskMonitor> DeskWatch::ReadRandRMonitors(const std::vector<DeskMonitor>& crtcs) const {
  int count = 0;
  std::unique_ptr<XRRMonitorInfo, MonitorsDeleter> listed(
      XRRGetMonitors(display_, root_, True, &count));
  std::vector<DeskMonitor> monitors;
  for (int i = 0; listed != nullptr && i < count; ++i) {
    const XRRMonitorInfo& info = listed.get()[i];
    if (info.width <= 0 || info.height <= 0) continue;
    const PixelBox area{info.x, info.y, info.width, info.height};
    // The primary marks have not been settled yet, so a centre over no CRTC may find no fallback
    // either; the rate is then 0, unknown.
    const DeskMonitor* shown = MonitorShowing(crtcs, area);
    monitors.push_back({area, info.primary != 0, shown != nullptr ? shown->refresh_hz : 0.0});
  }
  return monitors;
}

// Xinerama names no primary and no refresh: its first screen is the
// primary one.
std::vector<DeskMonitor> DeskWatch::ReadXinerama() const {
  int count = 0;
  if (XineramaIsActive(display_) == False) return {};
  XineramaScreenInfo* screens = XineramaQueryScreens(display_, &count);
  std::vector<DeskMonitor> monitors;
  for (int i = 0; i < count; ++i) {
    monitors.push_back(
        {{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height}, i == 0, 0.0});
  }
  if (screens != nullptr) XFree(screens);
  return monitors;
}

// Extension event numbers are assigned by the server, hence the base found at start. Call this
// before Read() on each event, since Read() may use the screen size updated here.
bool DeskWatch::IsChange(XEvent& event) const {
  if (!randr_ || event.type != randr_event_base_ + RRScreenChangeNotify) return false;
  XRRUpdateConfiguration(&event);
  return true;
}

}  // namespace korvix::x11
