/*
 * Connects to the compositor, binds the globals needed for drawing and input, and passes outputs,
 * keys, pointer and touch on to a ConnectionEvents. Open only connects; Start sets the receiver
 * and makes two roundtrips, the first for the globals and the second for the events of what was
 * bound during the first. The callbacks run inside Start, Dispatch, DispatchPending and Roundtrip,
 * through C listener tables whose data pointer is the connection or an Output. An Output gathers
 * its properties event by event and is reported once a done event finds it with a positive size.
 */
#include "platform/wayland/wayland_connection.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvix::wayland {

// The C listener tables call back into the connection.
struct Listeners {
  // A compositor takes a client that leaves pings unanswered for a hung one.
  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  }

  static void Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                       std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* output = static_cast<Output*>(data);
    // With xdg-output the position comes from LogicalPosition, and this one must not overwrite it.
    if (output->xdg_output == nullptr) {
      output->x = x;
      output->y = y;
    }
  }
  static void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                   std::int32_t height, std::int32_t) {
    auto* output = static_cast<Output*>(data);
    // An output may list several modes; only the current one gives the size, in hardware pixels.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    output->mode_width = width;
    output->mode_height = height;
  }
  // The events before this one are parts of a single change, so the output is judged and reported
  // here and not at each of them.
  static void Done(void* data, wl_output*) {
    auto* output = static_cast<Output*>(data);
    output->connection->OnOutputDone(*output);
  }
  static void Scale(void* data, wl_output*, std::int32_t factor) {
    // OnOutputDone divides by the scale, so it must not fall below 1.
    static_cast<Output*>(data)->scale = std::max(1, factor);
  }
  static void Name(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->name = name;
  }
  static void Description(void*, wl_output*, const char*) {}

  static void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
  }
  static void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
  }
  // From version 3 of xdg-output on, the wl_output's own done event closes these changes as well.
  static void XdgDone(void*, zxdg_output_v1*) {}
  static void XdgName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Output*>(data)->name = name;
  }
  static void XdgDescription(void*, zxdg_output_v1*, const char*) {}

  static void Capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<WaylandConnection*>(data)->OnSeatCapabilities(capabilities);
  }
  static void SeatName(void*, wl_seat*, const char*) {}

  static void Keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    // The descriptor is ours once the event arrives, and would leak with each new keymap if it
    // were left open.
    close(fd);
  }
  static void KeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                  std::uint32_t state) {
    auto* connection = static_cast<WaylandConnection*>(data);
    // The key is the raw code, not translated through a keymap. Releases are dropped, and since
    // repeating is left to the client in Wayland, a key held down is reported once.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) connection->events_->OnKeyDown(key);
  }
  static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t) {}
  static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y) {
    auto* connection = static_cast<WaylandConnection*>(data);
    // Motion and button events do not name their surface, so the one entered last is remembered
    // until the pointer leaves or is removed.
    connection->pointer_surface_ = surface;
    // The serial goes along because setting the cursor's image takes that of the latest enter
    // event.
    connection->events_->OnPointerEnter(surface, serial, wl_fixed_to_double(x),
                                        wl_fixed_to_double(y));
  }
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<WaylandConnection*>(data)->pointer_surface_ = nullptr;
  }
  static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandConnection*>(data)->events_->OnPointerMotion(wl_fixed_to_double(x),
                                                                    wl_fixed_to_double(y));
  }
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                     std::uint32_t state) {
    static_cast<WaylandConnection*>(data)->events_->OnButton(
        button, state == WL_POINTER_BUTTON_STATE_PRESSED);
  }
  static void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  // The seat is bound at version 5 at most and this event is newer, so the entry only completes
  // the table.
  static void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

  static void TouchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface* surface,
                        std::int32_t, wl_fixed_t, wl_fixed_t) {
    static_cast<WaylandConnection*>(data)->events_->OnTouchDown(surface);
  }
  static void TouchUp(void*, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t) {}
  static void TouchMotion(void*, wl_touch*, std::uint32_t, std::int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchFrame(void*, wl_touch*) {}
  static void TouchCancel(void*, wl_touch*) {}
  static void TouchShape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchOrientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}
};

namespace {

// The entries are matched by position, in the protocol's event order. The compiler would not
// notice two handlers of one signature changing places, such as Name and Description for
// wl_output.
const wl_registry_listener kRegistryListener = {&WaylandConnection::OnGlobal,
                                                &WaylandConnection::OnGlobalRemove};
const xdg_wm_base_listener kWmBaseListener = {&Listeners::Ping};
const wl_output_listener kOutputListener = {&Listeners::Geometry, &Listeners::Mode,
                                            &Listeners::Done,     &Listeners::Scale,
                                            &Listeners::Name,     &Listeners::Description};
const zxdg_output_v1_listener kXdgOutputListener = {
    &Listeners::LogicalPosition, &Listeners::LogicalSize, &Listeners::XdgDone, &Listeners::XdgName,
    &Listeners::XdgDescription};
const wl_seat_listener kSeatListener = {&Listeners::Capabilities, &Listeners::SeatName};
const wl_keyboard_listener kKeyboardListener = {
    &Listeners::Keymap, &Listeners::KeyboardEnter, &Listeners::KeyboardLeave,
    &Listeners::Key,    &Listeners::Modifiers,     &Listeners::RepeatInfo};
const wl_pointer_listener kPointerListener = {&Listeners::PointerEnter, &Listeners::PointerLeave,
                                              &Listeners::Motion,       &Listeners::Button,
                                              &Listeners::Axis,         &Listeners::Frame,
                                              &Listeners::AxisSource,   &Listeners::AxisStop,
                                              &Listeners::AxisDiscrete, &Listeners::AxisValue120};
const wl_touch_listener kTouchListener = {&Listeners::TouchDown,       &Listeners::TouchUp,
                                          &Listeners::TouchMotion,     &Listeners::TouchFrame,
                                          &Listeners::TouchCancel,     &Listeners::TouchShape,
                                          &Listeners::TouchOrientation};

// A seat device's proxy goes with release where the seat knows it.
template <typename Device>
void ReleaseDevice(Device*& device, void (*release)(Device*), void (*destroy)(Device*),
                   std::uint32_t release_since) {
  // Release tells the compositor to drop the device too, while destroy only frees the proxy on
  // this side. Sending release to an older seat would be a protocol error, which ends the
  // connection. The pointer must not be null here; it is null afterwards, so the device can be
  // created again later.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(device)) >= release_since) {
    release(device);
  } else {
    destroy(device);
  }
  device = nullptr;
}

template <typename Proxy>
Proxy* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
            std::uint32_t offered, std::uint32_t wanted) {
  // Binding above the offered version is a protocol error, so the lower number wins: 6 offered and
  // 4 wanted binds 4, 3 offered binds 3. Raising a wanted version can bring new events, and the
  // listener table must have handlers for them.
  return static_cast<Proxy*>(
      wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Open(const std::string& name) {
  // A null name has libwayland choose the display from the environment. Failure to connect gives a
  // null result, not an exception.
  wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
  if (display == nullptr) return nullptr;
  return std::unique_ptr<WaylandConnection>(new WaylandConnection(display));
}

// Proxies still held elsewhere are of no use after this. An OutputSurface destroys its own through
// the connection, so it must be gone before.
WaylandConnection::~WaylandConnection() { wl_display_disconnect(display_); }

void WaylandConnection::Start(ConnectionEvents& events) {
  // Set before the first roundtrip, because outputs may be reported while it runs.
  events_ = &events;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  Roundtrip();
  // Outputs bound before the xdg-output manager arrived learn their names now.
  for (const auto& output : outputs_) ListenToOutput(*output);
  // Brings the state of the outputs and the seat bound above, so that outputs with a known size
  // have been reported when Start returns.
  Roundtrip();
}

// Globals come in no fixed order, and later ones, such as an output plugged in, arrive here too.
// Kinds not named below are ignored, and a global that is not offered leaves its pointer as it
// was; OutputSurface tests the layer shell and the viewporter for null and does without them.
void WaylandConnection::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandConnection*>(data);
  // A string_view compares the characters; comparing the two C pointers would fail for equal
  // names.
  const std::string_view kind = interface;
  if (kind == wl_compositor_interface.name) {
    // Version 4 brings wl_surface's damage_buffer, which every frame with damage relies on.
    self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (kind == wl_shm_interface.name) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (kind == zwlr_layer_shell_v1_interface.name) {
    self->layer_shell_ =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 3);
  } else if (kind == xdg_wm_base_interface.name) {
    // At version 1 the compositor sends no bounds or capabilities events to a toplevel.
    self->wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(self->wm_base_, &kWmBaseListener, self);
  } else if (kind == wp_viewporter_interface.name) {
    self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (kind == wp_single_pixel_buffer_manager_v1_interface.name) {
    self->single_pixel_ = Bind<wp_single_pixel_buffer_manager_v1>(
        registry, name, &wp_single_pixel_buffer_manager_v1_interface, version, 1);
  } else if (kind == wp_fractional_scale_manager_v1_interface.name) {
    self->fractional_scale_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (kind == zxdg_output_manager_v1_interface.name) {
    self->output_manager_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
  } else if (kind == wl_seat_interface.name && self->seat_ == nullptr) {
    // The first seat offered is used and further ones are ignored.
    self->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    wl_seat_add_listener(self->seat_, &kSeatListener, self);
  } else if (kind == wl_output_interface.name) {
    self->AddOutput(name, version);
  }
}

void WaylandConnection::AddOutput(std::uint32_t global, std::uint32_t version) {
  // Held by pointer because the listeners keep the Output's address, which has to stay the same
  // while outputs_ grows or shrinks.
  auto output = std::make_unique<Output>();
  output->global = global;
  output->connection = this;
  output->output = Bind<wl_output>(registry_, global, &wl_output_interface, version, 4);
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  if (output_manager_ != nullptr) ListenToOutput(*output);
  outputs_.push_back(std::move(output));
}

void WaylandConnection::ListenToOutput(Output& output) {
  // Does nothing without a manager or for an output already listened to, so AddOutput and Start
  // may both call it in whichever order the globals came.
  if (output_manager_ == nullptr || output.xdg_output != nullptr) return;
  output.xdg_output = zxdg_output_manager_v1_get_xdg_output(output_manager_, output.output);
  zxdg_output_v1_add_listener(output.xdg_output, &kXdgOutputListener, &output);
}

// Without xdg-output the logical size is the mode over the scale.
void WaylandConnection::OnOutputDone(Output& output) {
  // A mode of 3840 by 2160 at scale 2 gives 1920 by 1080. The same fallback serves when xdg-output
  // exists but has not told a size yet. Without xdg-output the size is worked out anew at each
  // done event, so it follows a change of mode or scale.
  if (output.xdg_output == nullptr || output.width <= 0) {
    output.width = output.mode_width / output.scale;
    output.height = output.mode_height / output.scale;
  }
  // An output without a size is not reported; a later done event tries again and then counts as
  // the first.
  if (output.width <= 0 || output.height <= 0) return;
  const bool first = !output.done;
  output.done = true;
  if (events_ == nullptr) return;
  if (first) {
    events_->OnOutputReady(output);
  } else {
    events_->OnOutputChanged(output);
  }
}

// The name is the registry's number for the global, and only outputs are looked up by it; the
// removal of another kind of global is ignored.
void WaylandConnection::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<WaylandConnection*>(data);
  const auto found = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                                  [name](const auto& output) { return output->global == name; });
  if (found == self->outputs_.end()) return;
  // Taken out of the list before the receiver hears of it, yet alive until this function returns.
  // Whatever keeps a pointer to the Output, as an OutputSurface does, must let go of it during
  // OnOutputRemoved.
  std::unique_ptr<Output> output = std::move(*found);
  self->outputs_.erase(found);
  if (self->events_ != nullptr) self->events_->OnOutputRemoved(*output);
  if (output->xdg_output != nullptr) zxdg_output_v1_destroy(output->xdg_output);
  if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output->output);
  } else {
    wl_output_destroy(output->output);
  }
}

// Devices come and go (a virtual keyboard or pointer, a mouse unplugged):
// the seat's keyboard, pointer and touch screen follow its capabilities.
void WaylandConnection::OnSeatCapabilities(std::uint32_t capabilities) {
  // The event carries the whole set of capabilities, not the change, so each bit is compared with
  // the device held now. A repeated event therefore creates nothing twice.
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  if (keyboard && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_ != nullptr) {
    ReleaseDevice(keyboard_, &wl_keyboard_release, &wl_keyboard_destroy,
                  WL_KEYBOARD_RELEASE_SINCE_VERSION);
  }
  if (pointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_ != nullptr) {
    ReleaseDevice(pointer_, &wl_pointer_release, &wl_pointer_destroy,
                  WL_POINTER_RELEASE_SINCE_VERSION);
    // No leave event can arrive once the pointer's proxy is gone, so the surface is forgotten
    // here.
    pointer_surface_ = nullptr;
  }
  if (touch && touch_ == nullptr) {
    touch_ = wl_seat_get_touch(seat_);
    wl_touch_add_listener(touch_, &kTouchListener, this);
  } else if (!touch && touch_ != nullptr) {
    ReleaseDevice(touch_, &wl_touch_release, &wl_touch_destroy, WL_TOUCH_RELEASE_SINCE_VERSION);
  }
}

// Requests wait in a buffer on this side until they are flushed; this writes what the socket will
// take and does not block.
void WaylandConnection::Flush() { wl_display_flush(display_); }

// Runs the handlers of events already read and does not touch the socket.
bool WaylandConnection::DispatchPending() { return wl_display_dispatch_pending(display_) >= 0; }

// Blocks until the compositor has worked through all requests sent so far, running handlers
// meanwhile.
bool WaylandConnection::Roundtrip() { return wl_display_roundtrip(display_) >= 0; }

// Waits for the compositor or for other_fd, at most timeout_ms and without limit when that is
// negative; a negative other_fd means there is none to watch. False means that the connection
// broke, while a timeout still returns true with the wake at kTimeout.
bool WaylandConnection::Dispatch(int timeout_ms, int other_fd, ConnectionWake* wake) {
  if (wake != nullptr) *wake = ConnectionWake::kTimeout;
  // prepare_read refuses while events are still queued, so those are handled first. Waiting after
  // that could hold up the caller's answer to them, so the poll then only looks and returns.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
    if (wake != nullptr) *wake = ConnectionWake::kEvents;
    timeout_ms = 0;
  }
  // A full socket is the compositor falling behind; the poll waits it out.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    // A successful prepare_read must be paired with either a read or a cancel on every path out,
    // or other readers of the display would wait for this one.
    wl_display_cancel_read(display_);
    return false;
  }
  pollfd watched[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {other_fd, POLLIN, 0}};
  const int ready = poll(watched, other_fd >= 0 ? 2 : 1, timeout_ms);
  if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    // A hang-up or an error also leads here, because the read is what finds the failure and
    // records it for Failure. The events are only queued by it; the dispatch at the end runs their
    // handlers.
    if (wl_display_read_events(display_) < 0) return false;
    if (wake != nullptr) *wake = ConnectionWake::kEvents;
  } else {
    // Timeouts, a failed or interrupted poll and a wake by the other descriptor alone end up here.
    wl_display_cancel_read(display_);
  }
  // When both descriptors are ready the other one wins the wake value, so the caller does not miss
  // it; the compositor's events are dispatched all the same.
  if (ready > 0 && other_fd >= 0 && (watched[1].revents & POLLIN) != 0 && wake != nullptr) {
    *wake = ConnectionWake::kOtherFd;
  }
  return wl_display_dispatch_pending(display_) >= 0;
}

// Empty while the connection works. Must be asked before the connection is destroyed, since the
// error is kept in the display.
std::string WaylandConnection::Failure() const {
  const int error = wl_display_get_error(display_);
  if (error == 0) return {};
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    // The interface can be null when the object is not known, hence the substitute name. For
    // object 12 the text ends like "xdg_surface@12, code 3".
    return "the compositor reported a protocol error: " +
           std::string(interface != nullptr ? interface->name : "unknown interface") + "@" +
           std::to_string(id) + ", code " + std::to_string(code);
  }
  return std::string("the connection to the compositor was lost (") + std::strerror(error) + ")";
}

}  // namespace korvix::wayland
