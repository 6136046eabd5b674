#include "platform/wayland/output_surface.h"

namespace korvix::wayland {

struct OutputSurface::Listeners {
  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    static_cast<OutputSurface*>(data)->OnConfigure(serial, static_cast<int>(width),
                                                   static_cast<int>(height));
  }
  static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    static_cast<OutputSurface*>(data)->closed_ = true;
  }
  static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                wl_array*) {
    auto* self = static_cast<OutputSurface*>(data);
    self->pending_width_ = width;
    self->pending_height_ = height;
  }
  static void ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<OutputSurface*>(data)->closed_ = true;
  }
  static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    auto* self = static_cast<OutputSurface*>(data);
    self->OnConfigure(serial, self->ConfiguredWidth(), self->ConfiguredHeight());
  }
  static void FrameDone(void* data, wl_callback*, std::uint32_t) {
    static_cast<OutputSurface*>(data)->OnFrameDone();
  }
};

namespace {

const zwlr_layer_surface_v1_listener kLayerListener = {&OutputSurface::Listeners::LayerConfigure,
                                                       &OutputSurface::Listeners::LayerClosed};
const xdg_toplevel_listener kToplevelListener = {
    &OutputSurface::Listeners::ToplevelConfigure, &OutputSurface::Listeners::ToplevelClose,
    &OutputSurface::Listeners::ToplevelBounds, &OutputSurface::Listeners::ToplevelCapabilities};
const xdg_surface_listener kXdgSurfaceListener = {&OutputSurface::Listeners::SurfaceConfigure};
const wl_callback_listener kFrameListener = {&OutputSurface::Listeners::FrameDone};

}  // namespace

OutputSurface::OutputSurface(const WaylandConnection& connection, const Output& output,
                             const std::string& title)
    : connection_(connection), output_(&output) {
  surface_ = wl_compositor_create_surface(connection.compositor());
  if (connection.layer_shell() != nullptr) {
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(connection.layer_shell(), surface_, output.output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "korvix");
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
  } else {
    MakeToplevel(title);
    xdg_toplevel_set_fullscreen(toplevel_, output.output);
  }
  // The first commit carries no buffer: it asks for the configure.
  wl_surface_commit(surface_);
}

// Equal least and largest sizes: compositors float such a window (sway
// does) rather than tile it.
OutputSurface::OutputSurface(const WaylandConnection& connection, const std::string& title,
                             int width, int height)
    : connection_(connection), fixed_width_(width), fixed_height_(height) {
  surface_ = wl_compositor_create_surface(connection.compositor());
  MakeToplevel(title);
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
  wl_surface_commit(surface_);
}

void OutputSurface::MakeToplevel(const std::string& title) {
  xdg_surface_ = xdg_wm_base_get_xdg_surface(connection_.wm_base(), surface_);
  xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, title.c_str());
  xdg_toplevel_set_app_id(toplevel_, "korvix");
}

OutputSurface::~OutputSurface() {
  if (frame_callback_ != nullptr) wl_callback_destroy(frame_callback_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  wl_surface_destroy(surface_);
}

// A dialog keeps its size; otherwise 0 leaves the size to us: the output's.
int OutputSurface::ConfiguredWidth() const {
  if (fixed_width_ > 0) return fixed_width_;
  return pending_width_ > 0 ? pending_width_ : output_->width;
}

int OutputSurface::ConfiguredHeight() const {
  if (fixed_height_ > 0) return fixed_height_;
  return pending_height_ > 0 ? pending_height_ : output_->height;
}

void OutputSurface::OnConfigure(std::uint32_t, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  resized_ = true;
  black_shown_ = false;
  buffers_.Allocate(connection_.shm(), width, height);
}

bool OutputSurface::TakeResized() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

void OutputSurface::OnFrameDone() {
  wl_callback_destroy(frame_callback_);
  frame_callback_ = nullptr;
}

void OutputSurface::ShowBlack() {
  if (!configured() || black_shown_ || closed_) return;
  if (!buffers_.AttachFilled(surface_, 0x000000)) return;
  black_shown_ = true;
  wl_surface_commit(surface_);
}

bool OutputSurface::Present(scene::Canvas& canvas) {
  if (!configured() || closed_ || !frame_due() || canvas.damage().empty()) return false;
  if (!buffers_.Attach(surface_, canvas, canvas.damage().rects())) return false;
  canvas.damage().Take();
  frame_callback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_callback_, &kFrameListener, this);
  wl_surface_commit(surface_);
  return true;
}

}  // namespace korvix::wayland
