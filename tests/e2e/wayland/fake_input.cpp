// Keys and buttons through KDE's fake-input protocol, for the tests on
// KWin: the words on the command line, in order, become its events.
//   key CODE     a press and release of the evdev key CODE (30 is A)
//   button       a left press and release
//   sleep MS     a pause between events
//   wait         until a line comes on standard input (connected, so that
//                the devices it brings stay on the seat meanwhile)
// KWin offers the protocol only to a program whose desktop file lists it
// in X-KDE-Wayland-Interfaces, so this one needs such a file to be seen.
// Prints "CODE at SECONDS" for each key or button as it goes, on the
// monotonic clock (Python's time.monotonic), and exits 0 once the
// compositor has them all; exits 1 without the protocol.
#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fake-input-client-protocol.h>

namespace {

// keyboard_key came with the protocol's fourth version.
constexpr std::uint32_t kKeyVersion = 4;

struct Globals {
  org_kde_kwin_fake_input* input = nullptr;
  std::uint32_t version = 0;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
      globals->input == nullptr) {
    globals->version = version < kKeyVersion ? version : kKeyVersion;
    globals->input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, globals->version));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void Sending(std::uint32_t code) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("%u at %lld.%06ld\n", code, static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fputs("fake_input: no compositor\n", stderr);
    return 1;
  }
  Globals globals;
  const wl_registry_listener listener = {&OnGlobal, &OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
  wl_display_roundtrip(display);
  if (globals.input == nullptr) {
    std::fputs("fake_input: the compositor offers no org_kde_kwin_fake_input to this program\n",
               stderr);
    return 1;
  }
  // The compositor drops a device's events until it is authenticated.
  org_kde_kwin_fake_input_authenticate(globals.input, "korvix tests",
                                       "types the keys that end the saver under test");
  wl_display_roundtrip(display);
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "key" && at + 1 < argc) {
      if (globals.version < kKeyVersion) {
        std::fprintf(stderr, "fake_input: version %u has no keys\n", globals.version);
        return 1;
      }
      const auto code = static_cast<std::uint32_t>(std::atoi(argv[++at]));
      Sending(code);
      org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
      org_kde_kwin_fake_input_keyboard_key(globals.input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (word == "button") {
      Sending(BTN_LEFT);
      org_kde_kwin_fake_input_button(globals.input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
      org_kde_kwin_fake_input_button(globals.input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (word == "sleep" && at + 1 < argc) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[++at])));
    } else if (word == "wait") {
      char line[64];
      if (std::fgets(line, sizeof line, stdin) == nullptr) {
        std::fputs("fake_input: standard input ended before the go\n", stderr);
        return 1;
      }
    } else {
      std::fprintf(stderr, "fake_input: cannot read '%s'\n", word.c_str());
      return 2;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fputs("fake_input: the compositor closed the connection\n", stderr);
      return 1;
    }
  }
  wl_display_disconnect(display);
  return 0;
}
