// The saver's surface on one output: a layer surface on the overlay layer,
// anchored to every edge, that takes the keyboard; or, on a compositor
// without the layer shell, a full-screen xdg toplevel. The race's output
// draws the race into it frame by frame; every other output's is black.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>

#include "platform/common/scene/canvas.h"
#include "platform/wayland/shm_buffers.h"
#include "platform/wayland/wayland_connection.h"

namespace korvix::wayland {

class OutputSurface {
 public:
  // `title` names a toplevel; layer surfaces carry the namespace "korvix".
  OutputSurface(const WaylandConnection& connection, const Output& output,
                const std::string& title);
  // A dialog: a toplevel of a fixed size, wherever the compositor puts it.
  OutputSurface(const WaylandConnection& connection, const std::string& title, int width,
                int height);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  wl_surface* surface() const { return surface_; }
  // The output it covers; not for a dialog.
  const Output& output() const { return *output_; }
  bool configured() const { return width_ > 0 && height_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The compositor will not show it again (its output went), or the
  // toplevel was asked to close.
  bool closed() const { return closed_; }
  // A configure changed the size since the last call.
  bool TakeResized();

  // A black frame, once per size: nothing draws on it after.
  void ShowBlack();
  // Sends the canvas's damage as the next frame, with a frame callback;
  // nothing while the last callback is pending. False when no frame went.
  bool Present(scene::Canvas& canvas);
  // The compositor asked for the next frame (or none was asked yet).
  bool frame_due() const { return frame_callback_ == nullptr; }
  const ShmBuffers& buffers() const { return buffers_; }

 public:
  // The C listener tables call back through these.
  struct Listeners;

 private:
  void OnConfigure(std::uint32_t serial, int width, int height);
  void MakeToplevel(const std::string& title);
  int ConfiguredWidth() const;
  int ConfiguredHeight() const;
  void OnFrameDone();

  const WaylandConnection& connection_;
  const Output* output_ = nullptr;
  // A dialog's own size; 0 for a surface that fills its output.
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wl_callback* frame_callback_ = nullptr;
  ShmBuffers buffers_;
  int width_ = 0;
  int height_ = 0;
  // A toplevel's size, told before the configure it belongs to.
  int pending_width_ = 0;
  int pending_height_ = 0;
  bool resized_ = false;
  bool black_shown_ = false;
  bool closed_ = false;
};

}  // namespace korvix::wayland
