// Builds savers on the in-memory toolkit for the shell's tests.
#pragma once

#include <memory>
#include <string>

#include "platform/memory/memory_toolkit.h"
#include "race_test_support.h"
#include "shell/saver.h"

namespace korvix::testing {

inline MemoryOptions OptionsFor(std::string arguments, int width = 1024, int height = 768,
                                float twips_per_pixel = 15.0f) {
  MemoryOptions options = race_testing::ScreenOptions(width, height, twips_per_pixel);
  options.arguments = std::move(arguments);
  return options;
}

// A toolkit and the saver that runs on it.
struct SaverRun {
  explicit SaverRun(MemoryOptions options) : toolkit(std::move(options)), saver(toolkit.ports()) {}
  ~SaverRun() { race_testing::ExpectNotCutOff(toolkit); }
  SaverRun(const SaverRun&) = delete;
  SaverRun& operator=(const SaverRun&) = delete;
  MemoryToolkit toolkit;
  Saver saver;
};

// A full-screen race never returns by itself: a key after `frames` ends it,
// and a run that the key does not end is cut off soon after.
inline void EndAfterFrames(MemoryToolkit& toolkit, int frames) {
  toolkit.SetFrameStep(16);
  toolkit.SetFrameLimit(frames + 100);
  toolkit.SetFrameHook([&toolkit, frames] {
    if (toolkit.frames_waited() == frames) toolkit.PostKey('A');
  });
}

}  // namespace korvix::testing
