// Prints what one race frame costs the portable core on the in-memory
// toolkit, and the memory a whole race needs. Figures only: no verdict.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "shell/saver.h"
#include "window/memory/memory_toolkit.h"

namespace {

struct Figures {
  int frames = 0;
  double seconds = 0.0;
  bool ended = false;
};

// One full-screen saver at 1920 x 1080 for `frames` refreshes of 16 ms,
// then a key ends it.
Figures RunFrames(int frames) {
  korvix::MemoryOptions options;
  options.arguments = "/s";
  options.screen_width = 1920;
  options.screen_height = 1080;
  options.assets_dir = ASSETS_DIR;
  korvix::MemoryToolkit toolkit(options);
  toolkit.SetFrameStep(16);
  toolkit.SetFrameHook([&toolkit, frames] {
    if (toolkit.frames_waited() == frames) toolkit.PostKey('Q');
  });
  korvix::Saver saver(toolkit);
  const auto start = std::chrono::steady_clock::now();
  saver.Run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {toolkit.frames_waited(), elapsed.count(), toolkit.ended()};
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  // About one whole 50-lap race and the start of the next at 60 Hz.
  constexpr int kFrames = 240000;
  const Figures figures = RunFrames(kFrames);
  std::printf("race frames:        %d (%s)\n", figures.frames,
              figures.ended ? "ended by a key" : "did not end");
  std::printf("core time / frame:  %.2f us (a 60 Hz refresh leaves 16667 us)\n",
              figures.seconds * 1e6 / figures.frames);
  std::printf("core frames / s:    %.0f\n", figures.frames / figures.seconds);
  std::printf("peak resident size: %ld KiB\n", PeakResidentKilobytes());
  return figures.ended ? 0 : 1;
}
