/*
 * Finds an X visual whose pixels can be packed by colour masks and pairs it with a depth and a
 * colour map. OwnWindowFormat leads: OwnWindowVisual lists the screen's visuals and reduces them
 * to plain VisualFacts in the same order, then PickVisual chooses among these by index without
 * touching the display. That index leads back to the Visual pointer and its depth. No state is
 * kept between calls; a colour map made here belongs to the caller once `created` is true.
 */
#include "platform/x11/visual_format.h"

#include <X11/Xutil.h>

#include <bit>
#include <memory>

namespace korvix::x11 {
namespace {

constexpr unsigned short kFullIntensity = 0xFFFF;

// Every bit of the depth must belong to a colour: masks of 5, 6 and 5 bits fill depth 16 and pass,
// while three of 8 bits leave 8 of depth 32 over and fail.
bool HasNoAlpha(const VisualFacts& facts) {
  return std::popcount(facts.red_mask | facts.green_mask | facts.blue_mask) == facts.depth;
}

int DeepestOfClass(const std::vector<VisualFacts>& offered, int visual_class) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(offered.size()); ++i) {
    const VisualFacts& facts = offered[static_cast<std::size_t>(i)];
    if (facts.visual_class != visual_class || !HasNoAlpha(facts)) continue;
    // Strictly deeper, so the first of equals stays: depths 16, 24, 24 give index 1.
    if (found < 0 || facts.depth > offered[static_cast<std::size_t>(found)].depth) found = i;
  }
  return found;
}

struct VisualListDeleter {
  void operator()(XVisualInfo* list) const { XFree(list); }
};

// Every visual of the screen, the default one's index in `default_index`.
std::vector<XVisualInfo> ScreenVisuals(Display* display, int screen, int* default_index) {
  XVisualInfo wanted{};
  wanted.screen = screen;
  int count = 0;
  std::unique_ptr<XVisualInfo, VisualListDeleter> list(
      XGetVisualInfo(display, VisualScreenMask, &wanted, &count));
  // Copied, because the list is freed on return; a null list gives an empty vector. The Visual
  // pointers inside belong to the display and outlive the list.
  std::vector<XVisualInfo> visuals(list.get(), list.get() + (list != nullptr ? count : 0));
  *default_index = -1;
  for (std::size_t i = 0; i < visuals.size(); ++i) {
    if (visuals[i].visual == DefaultVisual(display, screen)) *default_index = static_cast<int>(i);
  }
  return visuals;
}

int ChannelEntries(unsigned long mask) { return 1 << std::popcount(mask); }

// Entry i of each channel shows i / (entries - 1) of full intensity, which
// is what PixelFormat::Pack assumes of a DirectColor pixel. True when the
// map reads back what was stored.
bool StoreLinearRamp(Display* display, Colormap colormap, const Visual& visual) {
  const unsigned long masks[3] = {visual.red_mask, visual.green_mask, visual.blue_mask};
  const char flags[3] = {DoRed, DoGreen, DoBlue};
  std::vector<XColor> cells;
  for (int channel = 0; channel < 3; ++channel) {
    const int entries = ChannelEntries(masks[channel]);
    const int shift = std::countr_zero(masks[channel]);
    for (int i = 0; i < entries; ++i) {
      XColor cell{};
      cell.pixel = (static_cast<unsigned long>(i) << shift) & masks[channel];
      // The last entry comes out at exactly 0xFFFF, which the check below relies on. For a mask of
      // 0x00FF00, entry 128 is pixel 0x8000 at level 128 * 65535 / 255 = 32896.
      const auto level =
          static_cast<unsigned short>(entries > 1 ? i * kFullIntensity / (entries - 1) : 0);
      cell.red = cell.green = cell.blue = level;
      // One channel per cell: this pixel's other two fields are 0, so with all flags set it would
      // overwrite entry 0 of the other channels.
      cell.flags = flags[channel];
      cells.push_back(cell);
    }
  }
  XStoreColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
  XColor brightest{};
  // All mask bits set selects the last entry of each channel; only these three are compared. The
  // query waits for the server, so the stores have been handled by then.
  brightest.pixel = visual.red_mask | visual.green_mask | visual.blue_mask;
  XQueryColor(display, colormap, &brightest);
  return brightest.red == kFullIntensity && brightest.green == kFullIntensity &&
         brightest.blue == kFullIntensity;
}

}  // namespace

bool DrawsInColour(const Visual* visual) {
  return visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor);
}

std::string VisualClassName(const Visual* visual) {
  if (visual == nullptr) return "no";
  switch (visual->c_class) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
  }
  return "unknown";
}

int PickVisual(const std::vector<VisualFacts>& offered, int default_index) {
  // A usable default wins even over a deeper visual, and its alpha is not tested. An index of -1
  // falls through to the search.
  if (default_index >= 0 && default_index < static_cast<int>(offered.size())) {
    const int standard = offered[static_cast<std::size_t>(default_index)].visual_class;
    if (standard == TrueColor || standard == DirectColor) return default_index;
  }
  const int true_colour = DeepestOfClass(offered, TrueColor);
  return true_colour >= 0 ? true_colour : DeepestOfClass(offered, DirectColor);
}

Visual* OwnWindowVisual(Display* display, int screen, int* depth) {
  int default_index = -1;
  const std::vector<XVisualInfo> visuals = ScreenVisuals(display, screen, &default_index);
  std::vector<VisualFacts> offered;
  for (const XVisualInfo& info : visuals) {
    offered.push_back({info.c_class, info.depth, info.red_mask, info.green_mask, info.blue_mask});
  }
  const int picked = PickVisual(offered, default_index);
  // `depth` is left untouched here.
  if (picked < 0) return nullptr;
  *depth = visuals[static_cast<std::size_t>(picked)].depth;
  return visuals[static_cast<std::size_t>(picked)].visual;
}

std::optional<PixelFormat> OwnWindowFormat(Display* display, int screen, Window root,
                                           bool* created) {
  int depth = 0;
  Visual* visual = OwnWindowVisual(display, screen, &depth);
  *created = false;
  if (visual == nullptr) return std::nullopt;
  // Tested before the default visual, so even a default DirectColor one gets a map of its own.
  // AllocAll makes its entries writable, as XStoreColors needs.
  if (visual->c_class == DirectColor) {
    const Colormap colormap = XCreateColormap(display, root, visual, AllocAll);
    if (!StoreLinearRamp(display, colormap, *visual)) {
      // Freed here, since `created` is still false and the caller will not do it.
      XFreeColormap(display, colormap);
      return std::nullopt;
    }
    *created = true;
    return PixelFormat{visual, depth, colormap};
  }
  if (visual == DefaultVisual(display, screen)) {
    return PixelFormat{visual, depth, DefaultColormap(display, screen)};
  }
  *created = true;
  // A window whose visual differs from its parent's needs a colour map of that same visual, or the
  // server refuses it.
  return PixelFormat{visual, depth, XCreateColormap(display, root, visual, AllocNone)};
}

std::string NoColourVisualMessage(Display* display, int screen) {
  return "the screen offers no visual korvix can draw with: it looked for a TrueColor visual "
         "without alpha at any depth, or a DirectColor one whose colour map takes a linear ramp "
         "(the default visual is " +
         VisualClassName(DefaultVisual(display, screen)) + ", depth " +
         std::to_string(DefaultDepth(display, screen)) + ")";
}

}  // namespace korvix::x11
