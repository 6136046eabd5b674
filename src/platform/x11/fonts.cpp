/*
 * Opens Xft fonts on demand and keeps each success in a map keyed by face, points, bold and fixed
 * pitch, so an equal design gets the same pointer again. The constructor probes for free
 * descriptors, then initialises fontconfig; Open combines that finding with a fresh probe to word
 * its single failure message. The display has to stay open until the destructor has closed the
 * fonts.
 */
#include "platform/x11/fonts.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace korvix::x11 {
namespace {

// Fontconfig reads a file and the folder it names at once, FreeType a font
// file: with fewer than two descriptors free, no font can be opened.
bool DescriptorsRunOut() {
  const int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int second = first >= 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  // The second open is skipped when the first fails, so errno still holds the failure that
  // matters; it is read before the closes below can change it. EMFILE is the process's own limit,
  // and other failures do not count.
  const bool ran_out = (first < 0 || second < 0) && errno == EMFILE;
  for (int fd : {first, second}) {
    if (fd >= 0) close(fd);
  }
  return ran_out;
}

std::string NoFontMessage(bool descriptors_short) {
  if (!descriptors_short) {
    return "korvix: no usable font (fontconfig finds none); the race runs without its texts\n";
  }
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  return "korvix: no font could be opened: the process may open only " +
         std::to_string(limit.rlim_cur) + " files (ulimit -n); the race runs without its texts\n";
}

}  // namespace

FontCache::FontCache(Display* display, int screen)
    : display_(display), screen_(screen), descriptors_short_(DescriptorsRunOut()) {
  FcInit();
}

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_) XftFontClose(display_, font);
}

XftFont* FontCache::Open(const FontDesign& font) {
  const Key key{font.face, font.points, font.bold, font.fixed_pitch};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  const std::string family = common::ChooseFamily(font);
  const int weight = font.bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM;
  const double pixels = common::PixelSizeOfPoints(font.points);
  XftFont* opened = family.empty()
                        ? XftFontOpen(display_, screen_, XFT_PIXEL_SIZE, XftTypeDouble, pixels,
                                      XFT_WEIGHT, XftTypeInteger, weight, nullptr)
                        : XftFontOpen(display_, screen_, XFT_FAMILY, XftTypeString, family.c_str(),
                                      XFT_PIXEL_SIZE, XftTypeDouble, pixels, XFT_WEIGHT,
                                      XftTypeInteger, weight, nullptr);
  if (opened != nullptr) {
    // Only a success is stored: a design that failed is tried again at the next call, silently
    // once the message is out.
    fonts_[key] = opened;
  } else if (!told_none_) {
    told_none_ = true;
    std::fputs(NoFontMessage(descriptors_short_ || DescriptorsRunOut()).c_str(), stderr);
  }
  return opened;
}

TextExtents FontCache::Measure(XftFont* font, std::string_view text) const {
  if (font == nullptr) return {};
  XGlyphInfo glyphs{};
  XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()),
                     static_cast<int>(text.size()), &glyphs);
  // The width is the pen's advance, not the extent of the ink, and the height is the font's line
  // whatever the text.
  return {glyphs.xOff, font->ascent, font->ascent + font->descent};
}

}  // namespace korvix::x11
