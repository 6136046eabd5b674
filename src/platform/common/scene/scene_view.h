// The race view's controls and blits, drawn by the scene: what every backend
// that draws its own pixels answers alike. The window itself (caption,
// placement, showing it, keeping it on top) stays the backend's.
#pragma once

#include "platform/common/scene/race_scene.h"
#include "toolkit/ports.h"

namespace korvix::scene {

class SceneView : public RaceView {
 public:
  explicit SceneView(TextPainter& text) : scene_(text) {}

  void Repaint() override { scene_.Repaint(); }
  void SetText(ControlId control, std::string_view text) override;
  void SetFontSize(ControlId control, float points) override;
  void SetControlPlacement(ControlId control, const TwipRect& place) override;
  void SetControlVisible(ControlId control, bool visible) override;
  void ListClear(ControlId list) override { scene_.ListClear(list); }
  void ListAppend(ControlId list, std::string_view row) override;
  void ListInsert(ControlId list, int index, std::string_view row) override;
  void ListRemove(ControlId list, int index) override { scene_.ListRemove(list, index); }
  PixelSize PicturePixelSize(ControlId picture) const override;
  void Blit(ControlId picture, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height) override;

  RaceScene& scene() { return scene_; }
  const RaceScene& scene() const { return scene_; }

 private:
  RaceScene scene_;
};

}  // namespace korvix::scene
