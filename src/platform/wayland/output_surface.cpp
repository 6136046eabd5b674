/*
 * Puts one wl_surface on screen, as a layer surface, a full-screen toplevel or a fixed-size
 * dialog, and fills it with black or with a canvas. A constructor commits without a buffer; the
 * configure that answers gives the logical size through OnConfigure, and until then Present and
 * ShowBlack do nothing. Present attaches the canvas's damage, asks for a frame callback and
 * commits; OnFrameDone clears that callback, which lets the next Present through. A change of size
 * or scale is only noted when it arrives: the next Present reallocates the buffers and tells the
 * scale in the same commit.
 */
#include "platform/wayland/output_surface.h"

#include <climits>
#include <cmath>

namespace korvix::wayland {

// The remainder decides how the scale is told: 240 gives 2.0 as a whole factor, 180 gives 1.5 as a
// fractional one that needs the viewport.
std::optional<BufferScale> FractionalScaleOf(std::uint32_t hundred_twentieths) {
  if (hundred_twentieths == 0) return std::nullopt;
  if (hundred_twentieths % 120 == 0) return BufferScale{hundred_twentieths / 120.0, false};
  return BufferScale{hundred_twentieths / 120.0, true};
}

struct OutputSurface::Listeners {
  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                             std::uint32_t width, std::uint32_t height) {
    // The protocol wants the ack before the commit that answers the configure, so it goes out even
    // when OnConfigure then finds the size unchanged.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    static_cast<OutputSurface*>(data)->OnConfigure(serial, static_cast<int>(width),
                                                   static_cast<int>(height));
  }
  static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    static_cast<OutputSurface*>(data)->closed_ = true;
  }
  // Only stores the size: the xdg_surface configure ends the sequence, and SurfaceConfigure
  // applies what is stored here. A 0 is stored too, and ConfiguredWidth and ConfiguredHeight turn
  // it into the output's size.
  static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                wl_array*) {
    auto* self = static_cast<OutputSurface*>(data);
    self->pending_width_ = width;
    self->pending_height_ = height;
  }
  static void ToplevelClose(void* data, xdg_toplevel*) {
    static_cast<OutputSurface*>(data)->closed_ = true;
  }
  // libwayland aborts when an event meets a null listener entry, so events of no interest still
  // get a handler.
  static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    auto* self = static_cast<OutputSurface*>(data);
    self->OnConfigure(serial, self->ConfiguredWidth(), self->ConfiguredHeight());
  }
  static void FrameDone(void* data, wl_callback*, std::uint32_t time) {
    static_cast<OutputSurface*>(data)->OnFrameDone(time);
  }
  static void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    static_cast<OutputSurface*>(data)->OnPreferredScale(scale);
  }
};

namespace {

// libwayland keeps the address of a listener table and does not copy it, so these tables need
// static storage.
const zwlr_layer_surface_v1_listener kLayerListener = {&OutputSurface::Listeners::LayerConfigure,
                                                       &OutputSurface::Listeners::LayerClosed};
const xdg_toplevel_listener kToplevelListener = {
    &OutputSurface::Listeners::ToplevelConfigure, &OutputSurface::Listeners::ToplevelClose,
    &OutputSurface::Listeners::ToplevelBounds, &OutputSurface::Listeners::ToplevelCapabilities};
const xdg_surface_listener kXdgSurfaceListener = {&OutputSurface::Listeners::SurfaceConfigure};
const wl_callback_listener kFrameListener = {&OutputSurface::Listeners::FrameDone};
const wp_fractional_scale_v1_listener kFractionalListener = {
    &OutputSurface::Listeners::PreferredScale};

}  // namespace

// Both the connection and the output are kept by address and must outlive the surface: the
// output's size is read again at later configures.
OutputSurface::OutputSurface(const WaylandConnection& connection, const Output& output,
                             const std::string& title)
    : connection_(connection), output_(&output) {
  surface_ = wl_compositor_create_surface(connection.compositor());
  MakeViewport();
  if (connection.layer_shell() != nullptr) {
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(connection.layer_shell(), surface_, output.output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "korvix");
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface reaches under panels and docks to the output's edges; with 0 it would be
    // moved clear of the space they reserve.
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
  // output_ stays null for a dialog. With positive sizes the fixed width and height answer first
  // in ConfiguredWidth and ConfiguredHeight, so it is not read there.
  surface_ = wl_compositor_create_surface(connection.compositor());
  MakeViewport();
  MakeToplevel(title);
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
  wl_surface_commit(surface_);
}

// The viewport tells a fractional scale; the fractional scale object the
// scale the compositor prefers once the surface shows.
void OutputSurface::MakeViewport() {
  // A fractional scale can only be shown through a viewport, so without one the compositor's
  // preference is not even asked for.
  if (connection_.viewporter() == nullptr) return;
  viewport_ = wp_viewporter_get_viewport(connection_.viewporter(), surface_);
  if (connection_.fractional_scale() != nullptr) {
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(
        connection_.fractional_scale(), surface_);
    wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
  }
}

// Does not commit: the callers add the size limits or the full-screen request first, so that the
// first configure can take them into account.
void OutputSurface::MakeToplevel(const std::string& title) {
  xdg_surface_ = xdg_wm_base_get_xdg_surface(connection_.wm_base(), surface_);
  xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, title.c_str());
  xdg_toplevel_set_app_id(toplevel_, "korvix");
}

// The order matters to the protocol: the toplevel goes before its xdg_surface, and the role
// objects before the wl_surface. Destroying the pending callback keeps a late event from reaching
// a deleted object. The members' destructors run after this body, so buffers_ gives up its memory
// last.
OutputSurface::~OutputSurface() {
  if (frame_callback_ != nullptr) wl_callback_destroy(frame_callback_);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (black_pixel_ != nullptr) wl_buffer_destroy(black_pixel_);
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

// The serial is unused because the listeners have acknowledged it already. A repeated size returns
// early, so configures that only change the window's state cost no new buffers. A new size makes
// the viewport's destination and the black frame out of date, hence the two flags cleared at the
// end.
void OutputSurface::OnConfigure(std::uint32_t, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  resized_ = true;
  scale_told_ = false;
  black_shown_ = false;
}

// A fractional length is rounded half away from zero, as the fractional-scale protocol asks: 1281
// at 1.5 is 1921.5 and becomes 1922. A whole factor multiplies exactly.
int ScaledLength(int logical, const BufferScale& scale) {
  return scale.fractional ? static_cast<int>(std::lround(logical * scale.factor))
                          : logical * static_cast<int>(scale.factor);
}

int OutputSurface::buffer_width() const { return ScaledLength(width_, scale_); }

int OutputSurface::buffer_height() const { return ScaledLength(height_, scale_); }

void OutputSurface::SetScale(const BufferScale& scale) {
  if (scale == scale_) return;
  scale_ = scale;
  // Before the first configure there is no size to have changed; the configure itself will report
  // one.
  resized_ = configured();
  scale_told_ = false;
}

void OutputSurface::FollowPreferredScale() { follow_preferred_ = true; }

// The limits and the new buffer go with the same commit.
void OutputSurface::SetFixedSize(int width, int height) {
  // A fixed width of 0 marks a surface that fills its output, and such a surface is left alone.
  if (toplevel_ == nullptr || fixed_width_ == 0 || width <= 0 || height <= 0) return;
  if (width == fixed_width_ && height == fixed_height_) return;
  fixed_width_ = width;
  fixed_height_ = height;
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
  // The size is applied at once, without waiting for the compositor's configure. Before the first
  // configure the stored fixed size is enough, since ConfiguredWidth and ConfiguredHeight will
  // return it.
  if (configured()) OnConfigure(0, width, height);
}

// What a compositor prefers before the surface shows is its default, not
// the output's: only a shown surface follows.
void OutputSurface::OnPreferredScale(std::uint32_t hundred_twentieths) {
  const std::optional<BufferScale> preferred = FractionalScaleOf(hundred_twentieths);
  if (!preferred) return;
  // A preference that comes too early is dropped, not kept. frames() counts the frames sent from
  // the shared-memory buffers, so a surface black through the single-pixel buffer does not count
  // as shown.
  if (follow_preferred_ && buffers_.frames() > 0) SetScale(*preferred);
}

// A stretched buffer is mapped to the logical size by the viewport and must have buffer scale 1,
// or the factor would apply twice: 1280 logical pixels at 1.5 send a 1920-pixel buffer with
// destination 1280. At a whole factor of 2 the buffer is 2560 wide, the destination is unset with
// -1 and the buffer scale is 2.
void OutputSurface::SendBufferScale(bool stretched) {
  if (viewport_ != nullptr) {
    wp_viewport_set_destination(viewport_, stretched ? width_ : -1, stretched ? height_ : -1);
  }
  wl_surface_set_buffer_scale(surface_, stretched ? 1 : static_cast<int>(scale_.factor));
}

void OutputSurface::AllocateBuffers(int width, int height) {
  // A failed allocation leaves the buffers at 0 by 0, so this test does not match and the next
  // call tries again.
  if (buffers_.width() == width && buffers_.height() == height) return;
  out_of_memory_ = !buffers_.Allocate(connection_.shm(), width, height);
}

bool OutputSurface::TakeResized() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

// The buffer that went before is the compositor's no more, as a rule, when
// it asks for the next frame: the canvas moves to it for that frame.
void OutputSurface::OnFrameDone(std::uint32_t time) {
  callback_time_ = time;
  // A wl_callback fires once and its proxy is then ours to destroy. The null pointer set next is
  // what frame_due() tests.
  wl_callback_destroy(frame_callback_);
  frame_callback_ = nullptr;
  // A false result needs no handling: the canvas goes on drawing where it did, and Present calls
  // DrawOn again.
  if (straight_ != nullptr) buffers_.DrawOn(*straight_);
}

// A renderer that filters the stretched pixels would blend a one-pixel
// buffer's edge with what lies beyond it: the viewport shows the middle of
// a small black square instead.
void OutputSurface::ShowBlack() {
  if (!configured() || black_shown_ || closed_) return;
  const bool stretched = viewport_ != nullptr;
  if (stretched && connection_.single_pixel() != nullptr) {
    if (black_pixel_ == nullptr) {
      black_pixel_ = wp_single_pixel_buffer_manager_v1_create_u32_rgba_buffer(
          connection_.single_pixel(), 0, 0, 0, UINT32_MAX);
    }
    wl_surface_attach(surface_, black_pixel_, 0, 0);
    // Damage past the buffer's edge is clipped, so the largest numbers cover the buffer whatever
    // its size.
    wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
  } else {
    constexpr int kSquare = 8;
    AllocateBuffers(stretched ? kSquare : width_, stretched ? kSquare : height_);
    // Returning before black_shown_ is set lets a later call try again.
    if (out_of_memory_ || !buffers_.AttachFilled(surface_, 0x000000)) return;
    if (stretched) {
      // Of the 8 by 8 square the viewport shows the 4 by 4 pixels that start at (2, 2), which
      // leaves two black pixels on each side for a filter to blend with.
      wp_viewport_set_source(viewport_, wl_fixed_from_int(kSquare / 4),
                             wl_fixed_from_int(kSquare / 4), wl_fixed_from_int(kSquare / 2),
                             wl_fixed_from_int(kSquare / 2));
    }
  }
  SendBufferScale(stretched);
  black_shown_ = true;
  wl_surface_commit(surface_);
}

// Each false return leaves the canvas's damage in place, so the next call sends it together with
// whatever is drawn in between.
bool OutputSurface::Present(scene::Canvas& canvas) {
  if (!configured() || closed_ || !frame_due() || canvas.damage().empty()) return false;
  AllocateBuffers(buffer_width(), buffer_height());
  if (out_of_memory_) return false;
  // DrawOn returns at once when the canvas already sits in a free buffer; otherwise it moves the
  // canvas to one first. Where it fails, Attach tries a plain copy instead.
  const bool straight = &canvas == straight_ && buffers_.DrawOn(canvas);
  if (straight ? !buffers_.AttachDrawn(surface_, canvas, canvas.damage().rects())
               : !buffers_.Attach(surface_, canvas, canvas.damage().rects())) {
    return false;
  }
  // A scale that changed with the logical size may leave the buffers'.
  if (!scale_told_) SendBufferScale(scale_.fractional);
  scale_told_ = true;
  // Taken only after the attach succeeded: those rectangles are now on their way and must not be
  // sent twice.
  canvas.damage().Take();
  // The callback belongs to the commit that follows it, so it has to be requested before that
  // commit.
  frame_callback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_callback_, &kFrameListener, this);
  wl_surface_commit(surface_);
  return true;
}

}  // namespace korvix::wayland
