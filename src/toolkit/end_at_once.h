// For a platform that ends the program the moment a handler answers
// kEndNow (Win32, X11): its windows report their events here, which hands
// them to the core and ends the program on its answer, so that no further
// event is handled.
#pragma once

#include <utility>

#include "toolkit/saver_core.h"

namespace korvix {

// `End` is any callable that ends the program and does not return.
template <typename End>
class EndAtOnce final : public RaceWindowEvents {
 public:
  EndAtOnce(RaceWindowEvents& core, End end) : core_(core), end_(std::move(end)) {}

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
  End end_;
};

}  // namespace korvix
