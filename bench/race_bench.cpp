// Prints what the portable core costs on the in-memory toolkit: one race
// frame with every car in view, one whole race, and the memory a race needs.
// Figures only, no verdict. With --json FILE they also go there, as one
// section of the benchmark's report (bench/report.py).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory/memory_toolkit.h"
#include "shell/saver.h"
#include "window/race_clock.h"
#include "window/race_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCarCount = 22;
constexpr std::uint32_t kRefreshMs = 16;

struct Figures {
  long long frames = 0;
  double race_seconds = 0.0;
  long long race_frames = 0;
  double all_cars_ns = 0.0;  // per frame with every car drawn
  long long all_cars_frames = 0;
  bool ended = false;
};

// A full-screen saver at 1920 x 1080 on a 16 ms refresh, from its start to
// the start sequence of its second race; then a key ends it.
class RaceRun {
 public:
  RaceRun() : toolkit_(Options()) {}

  Figures Run() {
    toolkit_.SetFrameStep(kRefreshMs);
    toolkit_.SetFrameHook([this] { OnFrame(); });
    korvix::Saver saver(toolkit_.ports());
    start_ = Clock::now();
    last_frame_ = start_;
    saver.Run();
    figures_.frames = toolkit_.frames_waited();
    figures_.ended = toolkit_.ended() && !toolkit_.cut_off();
    return figures_;
  }

 private:
  static korvix::MemoryOptions Options() {
    korvix::MemoryOptions options;
    options.arguments = "/s";
    options.screen_width = 1920;
    options.screen_height = 1080;
    options.assets_dir = ASSETS_DIR;
    return options;
  }

  // Called between two frames: what the frame just ended cost and drew.
  void OnFrame() {
    const Clock::time_point now = Clock::now();
    const long long blits = toolkit_.blits() - blits_before_;
    blits_before_ = toolkit_.blits();
    if (blits == kCarCount) {
      figures_.all_cars_ns =
          (figures_.all_cars_ns * static_cast<double>(figures_.all_cars_frames) +
           static_cast<double>(std::chrono::nanoseconds(now - last_frame_).count())) /
          static_cast<double>(figures_.all_cars_frames + 1);
      ++figures_.all_cars_frames;
    }
    last_frame_ = now;
    const bool clock_at_zero = toolkit_.control(korvix::kLabel1).text == korvix::kClockZeroText;
    if (!clock_at_zero) raced_ = true;
    if (raced_ && clock_at_zero && !toolkit_.ended() && figures_.race_frames == 0) {
      // The second race's start sequence: the first race is done.
      figures_.race_seconds = std::chrono::duration<double>(now - start_).count();
      figures_.race_frames = toolkit_.frames_waited();
      toolkit_.PostKey('Q');
    }
  }

  korvix::MemoryToolkit toolkit_;
  Figures figures_;
  Clock::time_point start_;
  Clock::time_point last_frame_;
  long long blits_before_ = 0;
  bool raced_ = false;
};

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void WriteJson(const char* path, const Figures& figures, long peak_kib) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(
      file,
      "{\"section\": \"The portable core on the in-memory toolkit, headless, one core\",\n"
      " \"columns\": [\"saver\"],\n \"rows\": [\n"
      "  {\"figure\": \"one race frame, all 22 cars in view\", \"key\": \"all_cars_frame_us\","
      " \"unit\": \"us\", \"saver\": %.3f},\n"
      "  {\"figure\": \"one whole race (%lld frames)\", \"key\": \"race_seconds\","
      " \"unit\": \"s\", \"saver\": %.3f, \"target\": \"< 2\", \"met\": %s},\n"
      "  {\"figure\": \"peak resident memory\", \"key\": \"core_peak_rss_kib\","
      " \"unit\": \"KiB\", \"saver\": %ld}\n ]}\n",
      figures.all_cars_ns / 1000.0, figures.race_frames, figures.race_seconds,
      figures.race_frames > 0 && figures.race_seconds < 2.0 ? "true" : "false", peak_kib);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  const Figures figures = RaceRun().Run();
  const long peak_kib = PeakResidentKilobytes();
  std::printf("one whole race:     %lld frames in %.3f s (%s)\n", figures.race_frames,
              figures.race_seconds, figures.ended ? "ended by a key" : "did not end");
  std::printf("core time / frame:  %.2f us (a 60 Hz refresh leaves 16667 us)\n",
              figures.race_frames > 0 ? figures.race_seconds * 1e6 / figures.race_frames : 0.0);
  std::printf("all 22 cars drawn:  %.2f us a frame (%lld such frames)\n",
              figures.all_cars_ns / 1000.0, figures.all_cars_frames);
  std::printf("peak resident size: %ld KiB\n", peak_kib);
  if (argc == 3 && std::strcmp(argv[1], "--json") == 0) WriteJson(argv[2], figures, peak_kib);
  return figures.ended && figures.race_frames > 0 ? 0 : 1;
}
