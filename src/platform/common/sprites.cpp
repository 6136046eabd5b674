/*
 * Looks up a bitmap compiled into the program and decodes it at each call.
 */
#include "platform/common/sprites.h"

#include <iterator>

#include "platform/common/korvix_sprites.h"

namespace korvix::common {

RgbImage EmbeddedPicture(PictureSource source, int sprite) {
  using embedded::Bytes;
  if (source == PictureSource::kStartLight) {
    return DecodeBitmap({embedded::kStartLight.data, embedded::kStartLight.size});
  }
  // Cars count from 0; a number outside the table gives an empty image.
  if (source != PictureSource::kCar || sprite < 0 ||
      sprite >= static_cast<int>(std::size(embedded::kCars))) {
    return {};
  }
  const Bytes& car = embedded::kCars[sprite];
  return DecodeBitmap({car.data, car.size});
}

}  // namespace korvix::common
