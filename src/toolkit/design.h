// Design-time descriptions of the saver's windows: what a toolkit builds when
// it creates the race window or a dialog. Plain data, no platform types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvix {

// Identifies a control within its window's design.
using ControlId = int;

// 0x00BBGGRR, the system's own colour order.
using Colour = std::uint32_t;
inline constexpr Colour kBlack = 0x00000000;
inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kRed = 0x000000FF;

// Positions and sizes in twips (1/1440 inch).
struct TwipRect {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const TwipRect&) const = default;
};

struct FontDesign {
  // UTF-8 face name; empty means the window's dialog font.
  std::string face;
  float points = 9.0f;
  bool bold = false;
  // Ask for a fixed-pitch family so a system without the face still keeps
  // columns aligned.
  bool fixed_pitch = false;
  // 128: the Japanese (Shift-JIS) character set.
  int charset = 128;
};

enum class ControlKind { kLabel, kList, kPicture, kButton };

// Which picture a picture box holds: a car sprite 0..10, or the start light.
enum class PictureSource { kNone, kCar, kStartLight };

struct ControlDesign {
  ControlId id = 0;
  ControlKind kind = ControlKind::kLabel;
  TwipRect place;
  bool visible = true;
  bool enabled = true;
  bool auto_size = false;  // labels: size the label to its text
  Colour fore = kBlack;
  Colour back = kBlack;
  bool system_colours = false;  // dialogs: the system's standard colours
  bool has_font = false;        // otherwise the window's font
  FontDesign font;
  std::string text;
  PictureSource picture = PictureSource::kNone;
  int sprite = 0;  // car sprite index when picture == kCar
};

// A control of `kind` at `place`, every other setting at its default.
inline ControlDesign MakeControl(ControlId id, ControlKind kind, TwipRect place) {
  ControlDesign control;
  control.id = id;
  control.kind = kind;
  control.place = place;
  return control;
}

enum class BorderStyle { kNone, kFixedSingle };
enum class IconId { kWindow, kDialog };

struct WindowDesign {
  std::string caption;
  TwipRect client;  // left and top are ignored: the system places it
  BorderStyle border = BorderStyle::kNone;
  bool in_taskbar = false;
  // Centred on the screen; otherwise the system chooses the position.
  bool centred = false;
  IconId icon = IconId::kWindow;
  Colour back = kBlack;
  bool system_colours = false;
  FontDesign font;
  std::vector<ControlDesign> controls;
};

}  // namespace korvix
