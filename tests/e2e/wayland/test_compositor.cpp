// A small compositor for the cases sway's headless outputs cannot make: an
// output unplugged, a protocol error, a desk without the layer shell. It
// shows nothing; it offers two outputs, wl_shm, xdg-shell, (unless
// --no-layer-shell) the layer shell and a seat with a touch screen, answers
// configures and frame callbacks, and reports on standard output what
// clients did:
//   ready SOCKET
//   mapped OUTPUT WIDTHxHEIGHT     a surface's first buffer, on that output
//                                  (a toplevel not full screen: the first)
//   buffer OUTPUT WIDTHxHEIGHT     a later buffer of another size
//   fullscreen OUTPUT              a toplevel asked for full screen there
// It reads commands on standard input, one a line:
//   remove OUTPUT                  the output's global goes, its surfaces
//                                  are closed
//   error                          a protocol error on every layer surface
//                                  or toplevel
//   error viewport                 a protocol error on every viewport
//   touch OUTPUT                   a finger down (and up) on the surface
//                                  shown on that output
//   resize OUTPUT WIDTH HEIGHT     the output's logical size changes (its
//                                  mode at its scale), its surfaces are
//                                  configured anew
// With --viewporter it offers wp_viewporter; with --scale N the outputs tell the whole scale N (0
// too), their modes N times their logical sizes for N from 1 to 8.
//   quit
#include <poll.h>
#include <unistd.h>
#include <wayland-server.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <viewporter-server-protocol.h>
#include <wlr-layer-shell-unstable-v1-server-protocol.h>
#include <xdg-shell-server-protocol.h>

namespace {

// One advertised output. Its address is the user data of its global and of every wl_output bound
// from it, so the entry stays in the server's list after a removal; a null global marks it as
// gone.
struct TestOutput {
  int index = 0;
  // The logical size. Surfaces are configured to it as it stands, while the mode told to clients
  // is this size times ModeFactor.
  int width = 0;
  int height = 0;
  wl_global* global = nullptr;
  // One wl_output for each bind, as clients may bind the same output more than once. The destroy
  // handler set in BindOutput takes a resource out again.
  std::vector<wl_resource*> resources;
};

struct Server;

// A wl_surface together with the role object made for it. The wl_surface, its xdg_surface and its
// layer surface or toplevel carry this struct's address as user data. Entries are not erased when
// those resources go; a null surface or role says that the resource is gone and must not be sent
// to.
struct TestSurface {
  Server* server = nullptr;
  wl_resource* surface = nullptr;
  wl_resource* role = nullptr;  // the layer surface or the toplevel
  wl_resource* xdg_surface = nullptr;
  bool layer = false;
  TestOutput* output = nullptr;
  // Set by Attach and taken by the next Commit, which sets it back to null; null there means the
  // commit brings no new buffer.
  wl_resource* pending_buffer = nullptr;
  std::vector<wl_resource*> frames;
  // Set by SendConfigure and never cleared, so Commit sends the initial configure once and later
  // ones come from ResizeOutput.
  bool configured = false;
  bool mapped = false;
  int buffer_width = 0;
  int buffer_height = 0;
};

// The state shared by all handlers, living in main for the whole run. Surfaces and outputs sit in
// lists, not vectors, because libwayland holds pointers to the elements and those must survive
// later additions.
struct Server {
  wl_display* display = nullptr;
  std::list<TestOutput> outputs;
  std::list<TestSurface> surfaces;
  // The touch objects of all clients together; Touch picks out those of the client it wants.
  std::vector<wl_resource*> touches;
  std::vector<wl_resource*> viewports;
  // Sent to clients just as given, even when it is 0; only the modes go through ModeFactor.
  int scale = 1;
  // One counter for configures and touch events alike, raised after each use.
  std::uint32_t serial = 1;
};

// Only for resources whose user data is the Server: those bound from the compositor, shell, seat
// and viewporter globals, and the touches and viewports. The cast is unchecked, so a surface or an
// output must not be passed here.
Server* ServerOf(wl_resource* resource) {
  return static_cast<Server*>(wl_resource_get_user_data(resource));
}
// Works on a wl_surface, xdg_surface, layer surface or toplevel, which all point to the same
// TestSurface.
TestSurface* SurfaceOf(wl_resource* resource) {
  return static_cast<TestSurface*>(wl_resource_get_user_data(resource));
}

// Finds the output by looking for the resource among those bound from each one; null when none
// holds it. A removed output is still found while the client keeps its wl_output.
TestOutput* OutputOfResource(Server& server, wl_resource* output) {
  for (TestOutput& candidate : server.outputs) {
    for (wl_resource* resource : candidate.resources) {
      if (resource == output) return &candidate;
    }
  }
  return nullptr;
}

// Serves every interface here that has a plain destroy request. Destroying the resource also runs
// its destroy handler, where one was set, and that is where the lists and pointers are tidied.
void Destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// ---- Surfaces -------------------------------------------------------------------

void SendConfigure(Server& server, TestSurface& surface) {
  // A surface can be without an output after RemoveOutput, or when the client named a wl_output
  // that matched none; it is then configured to 640x480.
  const int width = surface.output != nullptr ? surface.output->width : 640;
  const int height = surface.output != nullptr ? surface.output->height : 480;
  if (surface.layer) {
    zwlr_layer_surface_v1_send_configure(surface.role, server.serial++, width, height);
  } else {
    // A toplevel's configure comes in two parts: size and states first, then the xdg_surface event
    // whose serial closes the group and is the one the client acknowledges. The states array holds
    // the single value for full screen, and is released once the event has been written.
    wl_array states;
    wl_array_init(&states);
    auto* state = static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t)));
    *state = XDG_TOPLEVEL_STATE_FULLSCREEN;
    xdg_toplevel_send_configure(surface.role, width, height, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(surface.xdg_surface, server.serial++);
  }
  surface.configured = true;
}

// Drives a surface through its life: settle the output, send the first configure, take the
// attached buffer, answer the frame callbacks. The usual first commit has a role but no buffer and
// so only earns the configure; a later one brings the buffer that maps the surface.
void Commit(wl_client*, wl_resource* resource) {
  TestSurface* surface = SurfaceOf(resource);
  Server& server = *surface->server;
  // A toplevel that asks for no output (a dialog) shows on the first, and
  // is configured to its size, full screen, whatever size it asked for.
  if (surface->role != nullptr && !surface->layer && surface->output == nullptr &&
      !server.outputs.empty()) {
    surface->output = &server.outputs.front();
  }
  // A surface without a role gets nothing, as a configure goes through the role object.
  if (surface->role != nullptr && !surface->configured) SendConfigure(server, *surface);
  if (surface->pending_buffer != nullptr) {
    // Only a wl_shm buffer has a size that can be read here; any other kind counts as 0x0.
    wl_shm_buffer* shm = wl_shm_buffer_get(surface->pending_buffer);
    const int width = shm != nullptr ? wl_shm_buffer_get_width(shm) : 0;
    const int height = shm != nullptr ? wl_shm_buffer_get_height(shm) : 0;
    // Compares with the last buffer before the fields below are overwritten. On output 1, a first
    // buffer of 800x600 prints "mapped 1 800x600", a second of that size prints nothing, and one
    // of 640x480 then prints "buffer 1 640x480".
    if (surface->output != nullptr &&
        (!surface->mapped || width != surface->buffer_width || height != surface->buffer_height)) {
      std::printf("%s %d %dx%d\n", surface->mapped ? "buffer" : "mapped", surface->output->index,
                  width, height);
      std::fflush(stdout);
    }
    surface->buffer_width = width;
    surface->buffer_height = height;
    surface->mapped = true;
    // The pixels are never read, so the client may have its buffer back at once.
    wl_buffer_send_release(surface->pending_buffer);
    surface->pending_buffer = nullptr;
  }
  // Callbacks are answered within the commit, at time 0 and with no refresh to wait for, so they
  // set no pace for the client. The done event ends a wl_callback's life, hence the destroy, and
  // the list is cleared so that no freed callback is answered again.
  for (wl_resource* frame : surface->frames) {
    wl_callback_send_done(frame, 0);
    wl_resource_destroy(frame);
  }
  surface->frames.clear();
}

// Only notes the buffer, since an attach takes effect at the commit; a second attach before it
// replaces the first.
void Attach(wl_client*, wl_resource* resource, wl_resource* buffer, std::int32_t, std::int32_t) {
  SurfaceOf(resource)->pending_buffer = buffer;
}
void Damage(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
// The callback waits in the surface's list until the next Commit answers it.
void Frame(wl_client* client, wl_resource* resource, std::uint32_t id) {
  wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
  SurfaceOf(resource)->frames.push_back(callback);
}
void SetRegion(wl_client*, wl_resource*, wl_resource*) {}
void SetInt(wl_client*, wl_resource*, std::int32_t) {}
void Offset(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}

// The entries stand in the protocol's order of requests, and libwayland calls them by position.
// Requests that do nothing here share a handler of the right signature, so that every slot is
// filled. Offset came with version 5, while surfaces are created at version 4.
const struct wl_surface_interface kSurface = {&Destroy,   &Attach,    &Damage, &Frame,
                                              &SetRegion, &SetRegion, &Commit, &SetInt,
                                              &SetInt,    &Damage,    &Offset};

void RegionAdd(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
const struct wl_region_interface kRegion = {&Destroy, &RegionAdd, &RegionAdd};

// The new entry's address becomes the wl_surface's user data. When the wl_surface is destroyed
// only the pointer is cleared; the entry stays, because the role object may be destroyed later and
// its handler still writes to it.
void CreateSurface(wl_client* client, wl_resource* compositor, std::uint32_t id) {
  Server& server = *ServerOf(compositor);
  TestSurface& surface = server.surfaces.emplace_back();
  surface.server = &server;
  surface.surface = wl_resource_create(client, &wl_surface_interface, 4, id);
  wl_resource_set_implementation(surface.surface, &kSurface, &surface, [](wl_resource* resource) {
    SurfaceOf(resource)->surface = nullptr;
  });
}
void CreateRegion(wl_client* client, wl_resource*, std::uint32_t id) {
  wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
  wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
}
const struct wl_compositor_interface kCompositor = {&CreateSurface, &CreateRegion};

// The destroy handler of layer surfaces and toplevels. With the role null, RemoveOutput, PostError
// and ResizeOutput pass the surface over instead of sending to a freed resource.
void ForgetRole(wl_resource* role) { SurfaceOf(role)->role = nullptr; }

// ---- The layer shell --------------------------------------------------------------

void SetUints(wl_client*, wl_resource*, std::uint32_t, std::uint32_t) {}
void SetUint(wl_client*, wl_resource*, std::uint32_t) {}
void SetMargin(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void GetPopup(wl_client*, wl_resource*, wl_resource*) {}
// The size, anchors and acknowledgements a client sends are dropped: SendConfigure gives a layer
// surface the whole size of its output whatever it asked for.
const struct zwlr_layer_surface_v1_interface kLayerSurface = {
    &SetUints, &SetUint, &SetInt, &SetMargin, &SetUint, &GetPopup, &SetUint, &Destroy};

// Ties the role to the TestSurface and sends nothing yet: the client commits once without a
// buffer, and that Commit sends the configure.
void GetLayerSurface(wl_client* client, wl_resource* shell, std::uint32_t id, wl_resource* surface,
                     wl_resource* output, std::uint32_t, const char*) {
  Server& server = *ServerOf(shell);
  TestSurface* test_surface = SurfaceOf(surface);
  test_surface->role = wl_resource_create(client, &zwlr_layer_surface_v1_interface, 3, id);
  test_surface->layer = true;
  // A client that names no output leaves the choice to the compositor, which takes the first in
  // the list.
  test_surface->output =
      output != nullptr ? OutputOfResource(server, output) : &server.outputs.front();
  wl_resource_set_implementation(test_surface->role, &kLayerSurface, test_surface, &ForgetRole);
}
const struct zwlr_layer_shell_v1_interface kLayerShell = {&GetLayerSurface, &Destroy};

// ---- xdg-shell --------------------------------------------------------------------

void SetString(wl_client*, wl_resource*, const char*) {}
void SetParent(wl_client*, wl_resource*, wl_resource*) {}
void ShowMenu(wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::int32_t, std::int32_t) {}
void Move(wl_client*, wl_resource*, wl_resource*, std::uint32_t) {}
void Resize(wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::uint32_t) {}
void SetSize(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}
void Plain(wl_client*, wl_resource*) {}
// Records the output and reports it, with -1 for a wl_output that matches none. It sends no
// configure itself; when asked before the first commit, the output chosen here gives that
// configure its size.
void SetFullscreen(wl_client*, wl_resource* toplevel, wl_resource* output) {
  TestSurface& surface = *SurfaceOf(toplevel);
  Server& server = *surface.server;
  surface.output = output != nullptr ? OutputOfResource(server, output) : &server.outputs.front();
  std::printf("fullscreen %d\n", surface.output != nullptr ? surface.output->index : -1);
  std::fflush(stdout);
}
const struct xdg_toplevel_interface kToplevel = {
    &Destroy, &SetParent, &SetString, &SetString, &ShowMenu,      &Move,  &Resize,
    &SetSize, &SetSize,   &Plain,     &Plain,     &SetFullscreen, &Plain, &Plain};

// Keeps the xdg_surface beside the toplevel because SendConfigure needs both. The layer flag stays
// false, which is how the other functions tell a toplevel from a layer surface.
void GetToplevel(wl_client* client, wl_resource* xdg_surface, std::uint32_t id) {
  TestSurface* surface = SurfaceOf(xdg_surface);
  surface->role = wl_resource_create(client, &xdg_toplevel_interface, 1, id);
  surface->xdg_surface = xdg_surface;
  wl_resource_set_implementation(surface->role, &kToplevel, surface, &ForgetRole);
}
void GetXdgPopup(wl_client*, wl_resource*, std::uint32_t, wl_resource*, wl_resource*) {}
void SetGeometry(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
}
const struct xdg_surface_interface kXdgSurface = {&Destroy, &GetToplevel, &GetXdgPopup,
                                                  &SetGeometry, &SetUint};

void CreatePositioner(wl_client*, wl_resource*, std::uint32_t) {}
// Hands the wl_surface's TestSurface on to the xdg_surface, where GetToplevel finds it. This sets
// no role, so a commit before get_toplevel is not answered with a configure.
void GetXdgSurface(wl_client* client, wl_resource*, std::uint32_t id, wl_resource* surface) {
  wl_resource* xdg_surface = wl_resource_create(client, &xdg_surface_interface, 1, id);
  wl_resource_set_implementation(xdg_surface, &kXdgSurface, SurfaceOf(surface), nullptr);
}
const struct xdg_wm_base_interface kWmBase = {&Destroy, &CreatePositioner, &GetXdgSurface,
                                              &SetUint};

// ---- Outputs and the seat -----------------------------------------------------------

const struct wl_output_interface kOutput = {&Destroy};

// A wl_output's user data is its TestOutput, which has no way back to the Server, so SendOutput
// reads the scale through this. It must be set before any client binds an output.
Server* server_of_outputs = nullptr;

// Keeps the modes usable under odd scales: 2 gives 2, while 0, -1 and 9 all give 1.
int ModeFactor(int scale) { return scale >= 1 && scale <= 8 ? scale : 1; }

// Sends what a resize can change. For 800x600 at scale 2 the mode is 1600x1200 and the scale 2, so
// the logical size is still 800x600; at scale 0 the mode is 800x600 and the scale sent is 0. The
// refresh is in millihertz, so 60 Hz.
void SendOutput(wl_resource* resource, const TestOutput& output) {
  const int factor = ModeFactor(server_of_outputs->scale);
  wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, output.width * factor,
                      output.height * factor, 60000);
  if (wl_resource_get_version(resource) >= WL_OUTPUT_SCALE_SINCE_VERSION) {
    wl_output_send_scale(resource, server_of_outputs->scale);
  }
  // Goes last, as done tells the client that the properties sent before it belong together. A
  // client that bound version 1 knows neither scale nor done and must not be sent them.
  if (wl_resource_get_version(resource) >= WL_OUTPUT_DONE_SINCE_VERSION) {
    wl_output_send_done(resource);
  }
}

// Sends geometry and name before SendOutput, because the done at the end of SendOutput has to
// close the whole first batch.
void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  auto* output = static_cast<TestOutput*>(data);
  wl_resource* resource = wl_resource_create(client, &wl_output_interface, version, id);
  wl_resource_set_implementation(resource, &kOutput, output, [](wl_resource* gone) {
    auto* owner = static_cast<TestOutput*>(wl_resource_get_user_data(gone));
    // Without this, ResizeOutput would send to a freed resource and OutputOfResource would compare
    // with one.
    std::erase(owner->resources, gone);
  });
  output->resources.push_back(resource);
  // The outputs stand side by side: output 1 at x = 0, output 2 at x = 800. The position is sent
  // only at the bind, so a resize does not move them.
  wl_output_send_geometry(resource, (output->index - 1) * 800, 0, 300, 200, 0, "Korvix", "Test",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
    wl_output_send_name(resource, ("TEST-" + std::to_string(output->index)).c_str());
  }
  SendOutput(resource, *output);
}

const struct wl_touch_interface kTouch = {&Destroy};

// Stands for both the pointer and the keyboard request; the seat announces touch alone, so clients
// have no cause to make either.
void GetDevice(wl_client*, wl_resource*, std::uint32_t) {}
// The touch object is kept so that Touch can reach it, until its destroy handler takes it out of
// the list.
void GetTouch(wl_client* client, wl_resource* seat, std::uint32_t id) {
  Server& server = *ServerOf(seat);
  wl_resource* touch =
      wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(seat), id);
  wl_resource_set_implementation(touch, &kTouch, &server, [](wl_resource* gone) {
    std::erase(ServerOf(gone)->touches, gone);
  });
  server.touches.push_back(touch);
}
const struct wl_seat_interface kSeat = {&GetDevice, &GetDevice, &GetTouch, &Destroy};
void BindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wl_seat_interface, version, id);
  wl_resource_set_implementation(resource, &kSeat, data, nullptr);
  wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_TOUCH);
}

void BindCompositor(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, version, id);
  wl_resource_set_implementation(resource, &kCompositor, data, nullptr);
}
void BindLayerShell(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &zwlr_layer_shell_v1_interface, version, id);
  wl_resource_set_implementation(resource, &kLayerShell, data, nullptr);
}
void BindWmBase(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &xdg_wm_base_interface, version, id);
  wl_resource_set_implementation(resource, &kWmBase, data, nullptr);
}

// ---- The viewporter: the viewports are kept for their errors ----------------

void SetSource(wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {}
void SetDestination(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}
const struct wp_viewport_interface kViewport = {&Destroy, &SetSource, &SetDestination};

// The surface it belongs to is not noted, as viewports serve only to carry the error of the "error
// viewport" command.
void GetViewport(wl_client* client, wl_resource* viewporter, std::uint32_t id, wl_resource*) {
  Server& server = *ServerOf(viewporter);
  wl_resource* viewport = wl_resource_create(client, &wp_viewport_interface, 1, id);
  wl_resource_set_implementation(viewport, &kViewport, &server, [](wl_resource* gone) {
    std::erase(ServerOf(gone)->viewports, gone);
  });
  server.viewports.push_back(viewport);
}
const struct wp_viewporter_interface kViewporter = {&Destroy, &GetViewport};

void BindViewporter(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* resource = wl_resource_create(client, &wp_viewporter_interface, version, id);
  wl_resource_set_implementation(resource, &kViewporter, data, nullptr);
}

// ---- Commands -----------------------------------------------------------------------

void RemoveOutput(Server& server, int index) {
  // A null global makes a second removal of the same output do nothing. Surfaces are told and
  // detached before the global goes; the TestOutput itself stays, since wl_output resources that
  // clients still hold point to it.
  for (TestOutput& output : server.outputs) {
    if (output.index != index || output.global == nullptr) continue;
    for (TestSurface& surface : server.surfaces) {
      // Only layer surfaces have this closed event. A toplevel just loses its output, and its next
      // commit puts it on the first in the list.
      if (surface.output == &output && surface.role != nullptr && surface.layer) {
        zwlr_layer_surface_v1_send_closed(surface.role);
      }
      if (surface.output == &output) surface.output = nullptr;
    }
    wl_global_destroy(output.global);
    output.global = nullptr;
  }
}

// The error goes to the role object, so one loop covers both layer surfaces and toplevels. A
// protocol error is fatal to a client's whole connection, not just to the one surface.
void PostError(Server& server) {
  for (TestSurface& surface : server.surfaces) {
    if (surface.role != nullptr)
      wl_resource_post_error(surface.role, 0, "the test compositor's error");
  }
}

// A tap in the middle of the output's mapped surface, to every wl_touch of
// its client.
void Touch(Server& server, int index) {
  for (TestSurface& surface : server.surfaces) {
    // The surface pointer has to be tested as well, since mapped stays true after the wl_surface
    // is destroyed.
    if (surface.surface == nullptr || !surface.mapped || surface.output == nullptr ||
        surface.output->index != index) {
      continue;
    }
    wl_client* client = wl_resource_get_client(surface.surface);
    // Touch positions are relative to the surface, taken here to fill its output: on 800x600 the
    // finger lands at 400, 300.
    const wl_fixed_t x = wl_fixed_from_int(surface.output->width / 2);
    const wl_fixed_t y = wl_fixed_from_int(surface.output->height / 2);
    for (wl_resource* touch : server.touches) {
      if (wl_resource_get_client(touch) != client) continue;
      // Down and up share touch id 0, which is how the client matches them, and each is closed by
      // its own frame. The report is printed for each wl_touch, so a client holding two gives two
      // lines.
      wl_touch_send_down(touch, server.serial++, 0, surface.surface, 0, x, y);
      wl_touch_send_frame(touch);
      wl_touch_send_up(touch, server.serial++, 0, 0);
      wl_touch_send_frame(touch);
      std::printf("touched %d\n", index);
      std::fflush(stdout);
    }
  }
}

// Takes what follows "resize ", such as "1 1024 768"; anything that does not start with three
// numbers is ignored. Clients are sent the output's new mode before the configures that follow
// from it.
void ResizeOutput(Server& server, const std::string& arguments) {
  int index = 0, width = 0, height = 0;
  if (std::sscanf(arguments.c_str(), "%d %d %d", &index, &width, &height) != 3) return;
  for (TestOutput& output : server.outputs) {
    if (output.index != index) continue;
    output.width = width;
    output.height = height;
    for (wl_resource* resource : output.resources) SendOutput(resource, output);
    for (TestSurface& surface : server.surfaces) {
      if (surface.output == &output && surface.role != nullptr) SendConfigure(server, surface);
    }
  }
}

// Takes one line without its newline and returns false only for "quit". Unknown lines are passed
// over without a word. An index that is not a number reads as 0, which no output has, as they
// count from 1.
bool RunCommand(Server& server, const std::string& line) {
  if (line.rfind("resize ", 0) == 0) ResizeOutput(server, line.substr(7));
  if (line.rfind("remove ", 0) == 0) RemoveOutput(server, std::atoi(line.c_str() + 7));
  if (line.rfind("touch ", 0) == 0) Touch(server, std::atoi(line.c_str() + 6));
  if (line == "error") PostError(server);
  if (line == "error viewport") {
    for (wl_resource* viewport : server.viewports) {
      wl_resource_post_error(viewport, WP_VIEWPORT_ERROR_BAD_VALUE, "the test compositor's error");
    }
  }
  return line != "quit";
}

// Called by the event loop when standard input can be read, so commands run between client
// requests, on the same thread, and the lists need no lock.
int OnInput(int fd, std::uint32_t, void* data) {
  auto& server = *static_cast<Server*>(data);
  char buffer[256];
  const ssize_t got = read(fd, buffer, sizeof(buffer) - 1);
  // The end of the input stops the compositor just as "quit" does, so it does not outlive the
  // program that drives it.
  if (got <= 0) {
    wl_display_terminate(server.display);
    return 0;
  }
  buffer[got] = '\0';
  std::string lines = buffer;
  for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // Terminating only tells the loop not to go round again, so the lines after a "quit" in the
    // same read are still run.
    if (!RunCommand(server, lines.substr(start, end - start))) wl_display_terminate(server.display);
  }
  // Sends the events the commands have queued, even when a "quit" in the same read means the loop
  // will not turn again.
  wl_display_flush_clients(server.display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Server server;
  server_of_outputs = &server;
  bool layer_shell = true;
  bool viewporter = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-layer-shell") == 0) layer_shell = false;
    if (std::strcmp(argv[i], "--viewporter") == 0) viewporter = true;
    // The value is used up along with the option; a "--scale" as the last word has none and is
    // ignored.
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) server.scale = std::atoi(argv[++i]);
  }
  server.display = wl_display_create();
  const char* socket = wl_display_add_socket_auto(server.display);
  if (socket == nullptr) {
    std::fputs("test_compositor: no socket\n", stderr);
    return 1;
  }
  wl_display_init_shm(server.display);
  // The number is the highest version a client may bind, and the handlers fill the request tables
  // for it.
  wl_global_create(server.display, &wl_compositor_interface, 4, &server, &BindCompositor);
  wl_global_create(server.display, &xdg_wm_base_interface, 1, &server, &BindWmBase);
  if (layer_shell) {
    wl_global_create(server.display, &zwlr_layer_shell_v1_interface, 3, &server, &BindLayerShell);
  }
  wl_global_create(server.display, &wl_seat_interface, 5, &server, &BindSeat);
  if (viewporter) {
    wl_global_create(server.display, &wp_viewporter_interface, 1, &server, &BindViewporter);
  }
  for (int index = 1; index <= 2; ++index) {
    TestOutput& output = server.outputs.emplace_back();
    output.index = index;
    output.width = index == 1 ? 800 : 640;
    output.height = index == 1 ? 600 : 480;
    // The data is the output, not the server as for the other globals; BindOutput relies on that.
    output.global = wl_global_create(server.display, &wl_output_interface, 4, &output, &BindOutput);
  }
  wl_event_loop_add_fd(wl_display_get_event_loop(server.display), STDIN_FILENO, WL_EVENT_READABLE,
                       &OnInput, &server);
  // Printed when the socket and all globals exist, so a client started on seeing this line finds
  // everything. The flush matters because output to a pipe is otherwise held back.
  std::printf("ready %s\n", socket);
  std::fflush(stdout);
  wl_display_run(server.display);
  // Clients go first, while the Server and its lists are still there: destroying their resources
  // runs the handlers that write to them.
  wl_display_destroy_clients(server.display);
  wl_display_destroy(server.display);
  return 0;
}
