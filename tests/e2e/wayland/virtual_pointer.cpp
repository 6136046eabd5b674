// A pointer device the tests drive: the words on the command line, in
// order, become its events.
//   move DX DY   relative motion, in the desk's pixels
//   button       a left press and release
//   sleep MS     a pause between events
// Exits 0 once the compositor has them all, 1 without the protocol.
#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

namespace {

// Filled by OnGlobal during the first round trip. The manager is required; the seat may stay null.
struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

// Keeps the first seat announced and binds both at version 1, which has all the requests used
// here.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == nullptr) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("virtual_pointer: no compositor\n", stderr);
    return 1;
  }
  Globals globals;
  const wl_registry_listener listener = {&OnGlobal, &OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
  // Returns once the compositor has announced its globals, so a manager still null after it means
  // there is none.
  wl_display_roundtrip(display);
  if (globals.manager == nullptr) {
    std::fputs("virtual_pointer: the compositor has no virtual pointers\n", stderr);
    return 1;
  }
  // The protocol lets the seat be null and leaves the choice to the compositor.
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
  wl_display_roundtrip(display);
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    // A "move" with fewer than two words after it falls through to the error at the end and exits
    // with 2.
    if (word == "move" && at + 2 < argc) {
      zwlr_virtual_pointer_v1_motion(pointer, Now(), wl_fixed_from_double(std::atof(argv[at + 1])),
                                     wl_fixed_from_double(std::atof(argv[at + 2])));
      // Events take effect as a group at the frame. The press and the release below each have
      // their own, so they arrive as two steps.
      zwlr_virtual_pointer_v1_frame(pointer);
      // Skips the two numbers; the loop's own step then passes the word itself.
      at += 2;
    } else if (word == "button") {
      zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      zwlr_virtual_pointer_v1_button(pointer, Now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (word == "sleep" && at + 1 < argc) {
      wl_display_roundtrip(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[++at])));
    } else {
      std::fprintf(stderr, "virtual_pointer: cannot read '%s'\n", word.c_str());
      return 2;
    }
    // Waits until the compositor has handled this word's events before the next word is read.
    wl_display_roundtrip(display);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  // The destroy is only queued until this sends it and waits, and disconnecting would not wait.
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
