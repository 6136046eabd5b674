// For a platform that ends the program the moment a handler answers
// kEndNow (Win32, X11): its windows report their events here, which hands
// them to the core and ends the program on its answer, so that no further
// event is handled.
#pragma once

#include <functional>
#include <utility>

#include "toolkit/saver_core.h"

namespace korvix {

class EndAtOnce final : public RaceWindowEvents {
 public:
  // `end` ends the program and does not return.
  EndAtOnce(RaceWindowEvents& core, std::function<void()> end)
      : core_(core), end_(std::move(end)) {}

  Verdict OnKeyDown(Key key) override { return Check(core_.OnKeyDown(key)); }
  Verdict OnKeyPress(char32_t character) override { return Check(core_.OnKeyPress(character)); }
  Verdict OnMouseDown(int button) override { return Check(core_.OnMouseDown(button)); }
  Verdict OnMouseMove(float x, float y) override { return Check(core_.OnMouseMove(x, y)); }
  Verdict OnClick() override { return Check(core_.OnClick()); }
  Verdict OnListClick() override { return Check(core_.OnListClick()); }
  Verdict OnDestroyed() override { return Check(core_.OnDestroyed()); }
  Verdict OnCoverMouseMove(std::int32_t x, std::int32_t y) override {
    return Check(core_.OnCoverMouseMove(x, y));
  }
  Verdict OnDisplayChange() override { return Check(core_.OnDisplayChange()); }

  // Ends the program on kEndNow; otherwise hands the verdict back.
  Verdict Check(Verdict verdict) {
    if (verdict == Verdict::kEndNow) end_();
    return verdict;
  }

 private:
  RaceWindowEvents& core_;
  std::function<void()> end_;
};

}  // namespace korvix
