// The connection to the compositor: the globals the saver binds, the
// outputs with their names and places on the desk, and the seat's keyboard
// pointer and touch screen. Turns the compositor's events into calls on
// ConnectionEvents; decides nothing itself.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Generated from the protocols' XML at build time.
#include <fractional-scale-v1-client-protocol.h>
#include <single-pixel-buffer-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

namespace korvix::wayland {

class WaylandConnection;

struct Output {
  std::uint32_t global = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdg_output = nullptr;
  std::string name;
  // Logical pixels on the desk.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int mode_width = 0;
  int mode_height = 0;
  // wl_output.scale; a scale below 1 counts as 1.
  int scale = 1;
  bool done = false;
  WaylandConnection* connection = nullptr;
};

// Called from inside WaylandConnection::Dispatch and Roundtrip.
class ConnectionEvents {
 public:
  virtual ~ConnectionEvents() = default;
  // An output is complete (its first done), or a new one is.
  virtual void OnOutputReady(Output& output) = 0;
  // A complete output told new facts (its scale, its size).
  virtual void OnOutputChanged(Output&) {}
  // The output's global went away; `output` is destroyed afterwards.
  virtual void OnOutputRemoved(Output& output) = 0;
  virtual void OnKeyDown(std::uint32_t evdev_key) = 0;
  // `button` as wl_pointer numbers it (BTN_LEFT...).
  virtual void OnButton(std::uint32_t button, bool pressed) = 0;
  // Surface-local position; the enter carries the serial a cursor needs.
  virtual void OnPointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) = 0;
  virtual void OnPointerMotion(double x, double y) = 0;
  // A finger put down on `surface`; where does not matter. Only the saver
  // listens.
  virtual void OnTouchDown(wl_surface*) {}
};

enum class ConnectionWake { kEvents, kTimeout, kOtherFd };

class WaylandConnection {
 public:
  // nullptr when there is no compositor to connect to; `name` empty means
  // $WAYLAND_DISPLAY.
  static std::unique_ptr<WaylandConnection> Open(const std::string& name);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Binds the globals and learns the outputs: two round trips.
  void Start(ConnectionEvents& events);

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  zwlr_layer_shell_v1* layer_shell() const { return layer_shell_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  // Each nullptr where the compositor does not offer it.
  wp_viewporter* viewporter() const { return viewporter_; }
  wp_single_pixel_buffer_manager_v1* single_pixel() const { return single_pixel_; }
  wp_fractional_scale_manager_v1* fractional_scale() const { return fractional_scale_; }
  wl_pointer* pointer() const { return pointer_; }
  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
  // The surface the pointer is over, or nullptr.
  wl_surface* pointer_surface() const { return pointer_surface_; }

  // Sends what is queued, waits up to `timeout_ms` (-1: for ever) for the
  // compositor or `other_fd` (-1: none), and dispatches what came. False
  // once the connection has failed: see Failure().
  bool Dispatch(int timeout_ms, int other_fd, ConnectionWake* wake = nullptr);
  // Dispatches what was read already; false once the connection has failed.
  bool DispatchPending();
  bool Roundtrip();
  void Flush();
  // Why the connection failed, in a sentence; empty while it is well.
  std::string Failure() const;

  // The registry's events; a wl_registry listener.
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

 private:
  explicit WaylandConnection(wl_display* display) : display_(display) {}

  void AddOutput(std::uint32_t global, std::uint32_t version);
  void ListenToOutput(Output& output);
  void OnSeatCapabilities(std::uint32_t capabilities);
  void OnOutputDone(Output& output);
  friend struct Listeners;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_single_pixel_buffer_manager_v1* single_pixel_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_ = nullptr;
  zxdg_output_manager_v1* output_manager_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_touch* touch_ = nullptr;
  wl_surface* pointer_surface_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  ConnectionEvents* events_ = nullptr;
};

}  // namespace korvix::wayland
