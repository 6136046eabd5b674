#include "platform/common/scene/scene_view.h"

namespace korvix::scene {

void SceneView::SetText(ControlId control, std::string_view text) { scene_.SetText(control, text); }

void SceneView::SetFontSize(ControlId control, float points) {
  scene_.SetFontSize(control, points);
}

void SceneView::SetControlPlacement(ControlId control, const TwipRect& place) {
  scene_.SetControlPlace(control, ToPixels(place));
}

void SceneView::SetControlVisible(ControlId control, bool visible) {
  scene_.SetControlVisible(control, visible);
}

void SceneView::ListAppend(ControlId list, std::string_view row) { scene_.ListAppend(list, row); }

void SceneView::ListInsert(ControlId list, int index, std::string_view row) {
  scene_.ListInsert(list, index, row);
}

PixelSize SceneView::PicturePixelSize(ControlId picture) const {
  const RgbImage* image = scene_.Picture(picture);
  return image != nullptr ? PixelSize{image->width, image->height} : PixelSize{};
}

void SceneView::Blit(ControlId picture, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height) {
  scene_.Blit(picture, x, y, width, height);
}

}  // namespace korvix::scene
