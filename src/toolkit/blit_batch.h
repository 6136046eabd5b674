// The pictures one frame copies onto a window, held until the frame is
// over and then drawn in groups, each group handed to the display as one
// rectangle. A system that sends a window's drawing to its display as one
// rectangle around everything drawn since the last hand-over (Wine's X11
// driver does) would otherwise have to choose between one hand-over a blit
// and one rectangle over both grid columns and the whole height.
//
// What the window shows once the batch is drawn is what the blits, drawn
// one after another in the order given, would have left:
// - blits whose rectangles meet keep their order; blits that share no pixel
//   may go in any order, so the groups are made of those;
// - a blit that puts the picture on the window where the same picture is
//   already shown whole (drawn there before, nothing drawn over it since) is
//   left out: the start lights stand the grid cars still, drawn every frame;
// - a blit wholly outside the window draws nothing and is left out.
// Whatever else draws on the window (a repaint, a blank, a move) must call
// Forget, as the batch then no longer knows what the window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix {

struct Blit {
  ControlId picture = 0;
  PixelRect place;  // the picture's whole rectangle on the window
  // Set by Take: what was drawn before this blit goes to the display first.
  bool new_group = false;
};

class BlitBatch {
 public:
  // Called by a backend's DrawPicture.
  void Add(ControlId picture, PixelRect place) { pending_.push_back({picture, place, false}); }
  bool empty() const { return pending_.empty(); }

  // Called when the frame is over (before the thread waits or handles a
  // message), with the window's client size: the blits to draw, in drawing
  // order, group after group, the first of each group but the first marked
  // new_group. Empties the batch.
  std::vector<Blit> Take(std::int32_t width, std::int32_t height);

  // The window was drawn on otherwise: nothing it shows is known any more.
  // Blits still pending stay.
  void Forget() { shown_.clear(); }

 private:
  // A blit still shown whole on the window.
  std::vector<Blit> shown_;
  std::vector<Blit> pending_;
};

}  // namespace korvix
