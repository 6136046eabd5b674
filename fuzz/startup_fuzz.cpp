// Start-up from any argument text: the mode, the switch and the pane number
// must come out as the command line says, and nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "shell/saver.h"
#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace {

using korvix::fuzzing::Require;

// The handle the harness registers as an existing window. A preview counts as good only when the
// number in its arguments rounds to exactly this value.
constexpr korvix::WindowHandle kPane = 1234;
// At 400 ms a frame, the key arrives after 24 * 400 = 9600 ms of toolkit time.
constexpr int kFramesBeforeKey = 24;
constexpr std::uint32_t kFrameStepMs = 400;

bool Is(const std::string& value, const char* a, const char* b) { return value == a || value == b; }

// Full-screen mode must return before the pointer check below, since it alone may hide the
// pointer. "/save" is judged as "/s", because only the first two characters choose the branch.
void CheckOutcome(const std::string& arguments, const korvix::MemoryToolkit& toolkit,
                  const korvix::Saver& saver) {
  const std::string saver_switch = korvix::FirstCharacters(arguments, 2);
  Require(saver.startup().SaverSwitch == saver_switch, "switch is not the first two characters");
  if (Is(saver_switch, "/s", "/S")) {
    Require(toolkit.Caption() == korvix::kSaverCaption, "full-screen caption");
    Require(toolkit.ended(), "full-screen run did not end on its key");
    Require(!toolkit.pointer_hidden(), "pointer not shown again");
    return;
  }
  // A zero sum also rejects a hide that a later show has undone.
  Require(toolkit.pointer_hides() + toolkit.pointer_shows() == 0,
          "pointer changed outside full-screen mode");
  if (Is(saver_switch, "/p", "/P")) {
    const std::optional<std::int32_t> pane =
        korvix::ToInt32Rounded(korvix::ReadNumberLeniently(korvix::CharactersFrom(arguments, 3)));
    // Text that yields no 32-bit number leaves the optional empty, and the test stops before
    // reading it.
    const bool good_pane = pane && *pane == kPane;
    // The two must differ: a good pane keeps running even past the posted key, a bad one ends.
    Require(toolkit.ended() != good_pane, "preview kept a bad pane or refused the good one");
    if (good_pane) {
      Require(toolkit.window_parent() == kPane, "preview not in its pane");
      Require(toolkit.Caption() == korvix::kPreviewCaption, "preview caption");
    } else {
      Require(!toolkit.window_shown(), "refused preview showed its window");
    }
    return;
  }
  // Any other switch, such as "/x", must open no dialog.
  const bool dialog =
      Is(saver_switch, "/c", "/C") || saver_switch.empty() || Is(saver_switch, "/a", "/A");
  Require(toolkit.dialogs().size() == (dialog ? 1u : 0u), "dialog count");
  Require(toolkit.Caption() == "Form1", "design caption");
  Require(!toolkit.ended(), "a start without a race ended by itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The explicit length keeps zero bytes inside the input.
  const std::string arguments(reinterpret_cast<const char*>(data), size);
  korvix::MemoryToolkit toolkit(korvix::fuzzing::FuzzOptions(arguments));
  toolkit.AddTopLevelWindow(kPane, "pane", {10, 10, 162, 122});
  toolkit.SetFrameStep(kFrameStepMs);
  toolkit.SetFrameHook([&toolkit] {
    if (toolkit.frames_waited() == kFramesBeforeKey) toolkit.PostKey('A');
  });
  korvix::Saver saver(toolkit.ports());
  saver.Run();
  CheckOutcome(arguments, toolkit, saver);
  return 0;
}
