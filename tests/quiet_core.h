// A saver core for the tests of the loops: every handler goes on, no frame
// and no watch is wanted. A test overrides the few calls it watches.
#pragma once

#include <cstdint>

#include "toolkit/saver_core.h"

namespace korvix::testing {

class QuietCore : public SaverCore {
 public:
  Verdict OnLoad() override { return Verdict::kGoOn; }
  Verdict OnFrame() override { return Verdict::kGoOn; }
  bool WantsFrames() const override { return false; }
  int WatchIntervalMs() const override { return 0; }
  Verdict OnWatch() override { return Verdict::kGoOn; }
  Verdict OnKeyDown(Key) override { return Verdict::kGoOn; }
  Verdict OnKeyPress(char32_t) override { return Verdict::kGoOn; }
  Verdict OnMouseDown(int) override { return Verdict::kGoOn; }
  Verdict OnMouseMove(float, float) override { return Verdict::kGoOn; }
  Verdict OnClick() override { return Verdict::kGoOn; }
  Verdict OnListClick() override { return Verdict::kGoOn; }
  Verdict OnDestroyed() override { return Verdict::kGoOn; }
  Verdict OnCoverMouseMove(std::int32_t, std::int32_t) override { return Verdict::kGoOn; }
  Verdict OnDisplayChange() override { return Verdict::kGoOn; }
};

}  // namespace korvix::testing
