// The full-screen race on a tick counter the fuzzer drives: small steps,
// stalls, wraps, jumps forwards and backwards, and chosen random numbers.
// Every frame must keep the race's invariants, and the race may stop by
// itself only once its clock has passed its last hour.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "race_invariants.h"
#include "shell/saver.h"
#include "window/race_window.h"

namespace {

using korvix::fuzzing::Require;

constexpr int kMaxFrames = 4000;
constexpr std::size_t kMaxRandoms = 64;
// A step is held for up to this many frames, so that a short input reaches
// deep into a race: a lap's seen part alone takes well over 100 frames.
constexpr int kMostFramesPerStep = 64;

struct Step {
  std::uint32_t ms = 16;
  int frames_left = 0;
};

std::uint32_t NextStep(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      return 0;  // a stall: the same tick again
    case 1:
      return input.ConsumeIntegralInRange<std::uint32_t>(0, 100);
    case 2:
      return input.ConsumeIntegralInRange<std::uint32_t>(0, 3'600'000);  // up to an hour
    case 3:                                                              // backwards
      return static_cast<std::uint32_t>(-input.ConsumeIntegralInRange<std::int64_t>(0, 1LL << 31));
    case 4:
      return input.ConsumeIntegral<std::uint32_t>();  // any jump, wraps included
    default:
      return 16;
  }
}

void CheckFrame(const korvix::MemoryToolkit& toolkit, const korvix::Saver& saver) {
  const std::string broken = korvix::race_invariants::BrokenFrameRule(toolkit, saver.race());
  if (!broken.empty()) korvix::fuzzing::Fail(broken.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  korvix::MemoryToolkit toolkit(korvix::fuzzing::FuzzOptions("/s"));
  toolkit.SetTick(input.ConsumeIntegral<std::uint32_t>());
  std::vector<float> randoms(input.ConsumeIntegralInRange<std::size_t>(0, kMaxRandoms));
  for (float& r : randoms) r = input.ConsumeIntegral<std::uint16_t>() / 65536.0f;
  toolkit.ScriptRandom(randoms);
  bool key_posted = false;
  Step step;
  korvix::Saver saver(toolkit.ports());
  toolkit.SetFrameHook([&] {
    CheckFrame(toolkit, saver);
    if (key_posted) return;
    if (step.frames_left == 0 && input.remaining_bytes() > 0) {
      step.ms = NextStep(input);
      step.frames_left = input.ConsumeIntegralInRange<int>(1, kMostFramesPerStep);
    }
    if (step.frames_left == 0 || toolkit.frames_waited() >= kMaxFrames) {
      toolkit.PostKey('A');
      key_posted = true;
      return;
    }
    --step.frames_left;
    toolkit.AdvanceTick(step.ms);
  });
  saver.Run();
  if (toolkit.ended()) {
    Require(key_posted, "the race ended without input");
  } else {
    const std::string& clock = toolkit.control(korvix::kLabel1).text;
    Require(korvix::race_invariants::ClockHours(clock) > 59,
            "the race stopped before its last hour");
  }
  return 0;
}
