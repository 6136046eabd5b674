// What the race window shows, drawn by the scene: what every backend that
// draws its own pixels answers alike. The window itself (caption,
// placement, showing it, keeping it on top) stays the backend's.
#pragma once

#include "platform/common/scene/race_scene.h"
#include "toolkit/ports.h"

namespace korvix::scene {

class SceneView : public RaceView {
 public:
  explicit SceneView(TextPainter& text) : scene_(text) {}

  void Blank() override { scene_.Repaint(); }
  void Arrange(const std::vector<ControlLayout>& controls) override;
  void ShowText(ControlId label, std::string_view text) override { scene_.SetText(label, text); }
  void ShowTowerRow(ControlId list, int row, std::string_view text) override;
  void ShowGrid(ControlId list, const std::vector<std::string>& rows) override;
  void DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) override;

  RaceScene& scene() { return scene_; }
  const RaceScene& scene() const { return scene_; }

 private:
  RaceScene scene_;
};

}  // namespace korvix::scene
