// The saver's surface on one output: a layer surface on the overlay layer,
// anchored to every edge, that takes the keyboard; or, on a compositor
// without the layer shell, a full-screen xdg toplevel. The race's output
// draws the race into it frame by frame, at its buffer scale; every other
// output's is black, from as small a buffer as the compositor lets it be.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/common/scene/canvas.h"
#include "platform/wayland/shm_buffers.h"
#include "platform/wayland/wayland_connection.h"

namespace korvix::wayland {

// Buffer pixels per logical pixel, and how the surface tells the compositor:
// through a viewport for a fractional factor, set_buffer_scale for a whole one.
struct BufferScale {
  double factor = 1.0;
  bool fractional = false;
  bool operator==(const BufferScale&) const = default;
};

// The preferred scale of wp_fractional_scale_v1, in 120ths; 0 is no scale.
std::optional<BufferScale> FractionalScaleOf(std::uint32_t hundred_twentieths);
// Buffer pixels for `logical` pixels at `scale`.
int ScaledLength(int logical, const BufferScale& scale);

class OutputSurface {
 public:
  // `title` names a toplevel; layer surfaces carry the namespace "korvix".
  OutputSurface(const WaylandConnection& connection, const Output& output,
                const std::string& title);
  // A dialog: a toplevel of a fixed size in logical pixels, wherever the
  // compositor puts it.
  OutputSurface(const WaylandConnection& connection, const std::string& title, int width,
                int height);
  ~OutputSurface();
  OutputSurface(const OutputSurface&) = delete;
  OutputSurface& operator=(const OutputSurface&) = delete;

  wl_surface* surface() const { return surface_; }
  // The output it covers; not for a dialog.
  const Output& output() const { return *output_; }
  bool configured() const { return width_ > 0 && height_ > 0; }
  // The size in logical pixels, as the compositor configured it.
  int width() const { return width_; }
  int height() const { return height_; }
  // The size of its buffers: the logical size at the buffer scale.
  int buffer_width() const;
  int buffer_height() const;
  // Draws at `scale` from the next frame on; a change resizes the buffers.
  void SetScale(const BufferScale& scale);
  // Once shown, at each scale wp_fractional_scale_v1 prefers.
  void FollowPreferredScale();
  // A dialog's new fixed size, from its next frame on.
  void SetFixedSize(int width, int height);
  const BufferScale& scale() const { return scale_; }
  // The buffers of the configured size could not be had.
  bool out_of_memory() const { return out_of_memory_; }
  // The compositor will not show it again (its output went), or the
  // toplevel was asked to close.
  bool closed() const { return closed_; }
  // A configure changed the size since the last call.
  bool TakeResized();

  // A black frame, once per size: nothing draws on it after. One pixel
  // stretched by the viewport where there is one, else the whole size.
  void ShowBlack();
  // Sends the canvas's damage as the next frame, with a frame callback;
  // nothing while the last callback is pending. False when no frame went.
  bool Present(scene::Canvas& canvas);
  // `canvas` draws straight into this surface's buffers from its next
  // frame on, rather than being copied into them: no memory of its own.
  void DrawStraight(scene::Canvas& canvas) { straight_ = &canvas; }
  // The compositor asked for the next frame (or none was asked yet).
  bool frame_due() const { return frame_callback_ == nullptr; }
  // The last frame callback's timestamp: the compositor's milliseconds.
  std::uint32_t callback_time() const { return callback_time_; }
  const ShmBuffers& buffers() const { return buffers_; }

 public:
  // The C listener tables call back through these.
  struct Listeners;

 private:
  void OnConfigure(std::uint32_t serial, int width, int height);
  void MakeViewport();
  void MakeToplevel(const std::string& title);
  int ConfiguredWidth() const;
  int ConfiguredHeight() const;
  void OnFrameDone(std::uint32_t time);
  void OnPreferredScale(std::uint32_t hundred_twentieths);
  void AllocateBuffers(int width, int height);
  // The state that goes with the next buffer: `stretched` over the surface
  // by the viewport, or at the whole buffer scale.
  void SendBufferScale(bool stretched);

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
  std::uint32_t callback_time_ = 0;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  // The black pixel of wp_single_pixel_buffer_manager_v1.
  wl_buffer* black_pixel_ = nullptr;
  ShmBuffers buffers_;
  BufferScale scale_;
  bool follow_preferred_ = false;
  // The compositor knows the scale and the size the buffers go with.
  bool scale_told_ = false;
  scene::Canvas* straight_ = nullptr;
  bool out_of_memory_ = false;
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
