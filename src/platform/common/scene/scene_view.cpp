/*
 * Passes the race view's calls on to the scene, turning twips into its pixels and whole pictures
 * into blits.
 */
#include "platform/common/scene/scene_view.h"

namespace korvix::scene {

// A layout changes only the fields it carries; at 96 dots per inch 1500 twips become 100 pixels.
void SceneView::Arrange(const std::vector<ControlLayout>& controls) {
  for (const ControlLayout& layout : controls) {
    if (layout.place)
      scene_.SetControlPlace(layout.control, ToPixels(*layout.place, scene_.twips_per_pixel()));
    if (layout.points) scene_.SetFontSize(layout.control, *layout.points);
    if (layout.visible) scene_.SetControlVisible(layout.control, *layout.visible);
  }
}

// Remove comes first: inserting first would push the old row down and the remove would take the
// new one.
void SceneView::ShowTowerRow(ControlId list, int row, std::string_view text) {
  scene_.ListRemove(list, row);
  scene_.ListInsert(list, row, text);
}

void SceneView::ShowGrid(ControlId list, const std::vector<std::string>& rows) {
  scene_.ListClear(list);
  for (const std::string& row : rows) scene_.ListAppend(list, row);
}

// The picture's whole image; nothing for an id that is no picture box.
void SceneView::DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) {
  const RgbImage* image = scene_.Picture(picture);
  if (image != nullptr) scene_.Blit(picture, x, y, image->width, image->height);
}

}  // namespace korvix::scene
