/*
 * Paints one car, seen from above with its nose at the top, as a stack of layers on a single
 * image. Outlines are given as half-widths per row or as rectangles, and a pixel's colour comes
 * from the livery pattern first and from the light second. Later layers overwrite earlier ones, so
 * the order of calls in paint() decides what hides what. Some parts are mirrored through centreX,
 * while tyres and wings use fixed columns symmetric about column 22, so a new sprite width means
 * moving those as well.
 */
#include "car_painter.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "shading.h"

namespace korvix::art {
namespace {

constexpr int centreX = carSpriteWidth / 2;

// A symmetric outline: half-widths at key rows, interpolated linearly between them.
struct ProfilePoint {
  int row;
  int halfWidth;
};
using Profile = std::vector<ProfilePoint>;

// Finds the segment holding the row and interpolates in it. For the floor, row 32 lies between
// {30, 6} and {35, 14}, so t = 0.4 and 6 + 8 * 0.4 = 9.2 rounds to 9. Points must be in ascending
// row order; a row outside them gives -1.
int halfWidthAt(const Profile& profile, int row) {
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const ProfilePoint a = profile[i - 1];
    const ProfilePoint b = profile[i];
    if (row >= a.row && row <= b.row) {
      const double t = b.row == a.row ? 0.0 : double(row - a.row) / double(b.row - a.row);
      return static_cast<int>(std::lround(a.halfWidth + (b.halfWidth - a.halfWidth) * t));
    }
  }
  return -1;
}

enum class Component { Body, Sidepod, Mirror, FrontWing, FrontFlap, RearWing, RearFlap, Endplate };

struct Span {
  int left;
  int right;
};

// Lit from the upper left: bright left rim, a soft highlight, dark right rim.
Rgb shadeAcross(Rgb base, int x, Span span) {
  // One less than the number of columns. A span of seven pixels has width 6, which puts the
  // highlight at left + 2 and the softer shadow at right - 1; a three-pixel span gets just its two
  // rims.
  const int width = span.right - span.left;
  // Tested first, so a span one pixel wide, such as an endplate, comes out bright and not dark.
  if (x == span.left) {
    return lighten(base, 0.45);
  }
  if (x == span.right) {
    return darken(base, 0.45);
  }
  if (width >= 4 && x == span.right - 1) {
    return darken(base, 0.2);
  }
  if (width >= 6 && x == span.left + width / 4 + 1) {
    return lighten(base, 0.2);
  }
  return base;
}

class CarPainter {
 public:
  explicit CarPainter(const Livery& livery)
      : livery_(livery), image_(carSpriteWidth, carSpriteHeight) {}

  // Suspension goes first so that the body covers the inner ends of the front arms. The floor
  // precedes the sidepods and shows as a dark border where it is wider. The cockpit must follow
  // the body, and the engine cover must follow the cockpit, whose last row it partly overwrites.
  Image paint() {
    paintSuspension();
    paintFloor();
    paintTyres();
    paintFrontWing();
    paintSidepods();
    paintBody();
    paintCockpit();
    paintEngineCover();
    paintMirrors();
    paintRearWing();
    return image_;
  }

 private:
  Rgb baseColour(Component component, int x, int y) const {
    switch (component) {
      case Component::FrontWing:
      case Component::RearWing:
        return livery_.primary;
      case Component::FrontFlap:
      case Component::RearFlap:
        return livery_.secondary;
      case Component::Endplate:
        return livery_.accent;
      default:
        // Body, sidepods and mirrors follow the pattern. The distance from the centre is absolute,
        // which keeps the pattern the same on both sides.
        return bodyColour(component, std::abs(x - centreX), y);
    }
  }

  // Mirrors are neither body nor sidepod, so in each pattern they fall through to the primary
  // colour. The row limits are sprite rows and have to be kept in step with the profiles in
  // paintBody() and paintSidepods().
  Rgb bodyColour(Component component, int offCentre, int y) const {
    const bool body = component == Component::Body;
    const bool sidepod = component == Component::Sidepod;
    switch (livery_.pattern) {
      case Pattern::Solid:
        return livery_.primary;
      case Pattern::NoseTip:
        return body && y < 14 ? livery_.secondary : livery_.primary;
      case Pattern::CentreStripe:
        return body && offCentre <= 1 && y < 72 ? livery_.secondary : livery_.primary;
      case Pattern::TwinStripes:
        if (body && offCentre == 0 && y < 72) {
          return livery_.accent;
        }
        // Column 0 is accent, column 1 stays primary and column 2 is secondary, so the pinstripes
        // appear only where the body is at least two pixels wide on each side.
        return body && offCentre == 2 ? livery_.secondary : livery_.primary;
      case Pattern::SidepodFlash:
        if (sidepod && y == 47) {
          return livery_.accent;
        }
        return sidepod && y > 47 ? livery_.secondary : livery_.primary;
      case Pattern::RearHalf:
        if ((body && y == 45) || (sidepod && y == 49)) {
          return livery_.accent;
        }
        return (body && y > 45) || (sidepod && y > 49) ? livery_.secondary : livery_.primary;
      case Pattern::Tricolour:
        if (body && offCentre <= 1 && y >= 12) {
          return livery_.accent;
        }
        return (body && y < 12) || (sidepod && y < 46) ? livery_.secondary : livery_.primary;
    }
    // The switch handles each pattern by name; this gives the function a result for a value
    // outside the enumeration.
    return livery_.primary;
  }

  // Rows where the outline widens face forward, towards the light.
  void fillProfile(const Profile& profile, Component component) {
    for (int y = profile.front().row; y <= profile.back().row; ++y) {
      const int half = halfWidthAt(profile, y);
      // The first row has no row ahead of it, and -1 makes its whole width count as new, so the
      // front edge is lit. In the sidepods the half-width grows from 6 to 8 between rows 33 and
      // 34, so the pixels 7 and 8 from the centre are lightened, except the right rim, which stays
      // dark.
      const int previous = y == profile.front().row ? -1 : halfWidthAt(profile, y - 1);
      const Span span{centreX - half, centreX + half};
      for (int x = span.left; x <= span.right; ++x) {
        Rgb colour = shadeAcross(baseColour(component, x, y), x, span);
        if (std::abs(x - centreX) > previous && x != span.right) {
          colour = lighten(colour, 0.3);
        }
        image_.set(x, y, colour);
      }
    }
  }

  void fillRect(int left, int top, int right, int bottom, Component component) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        Rgb colour = shadeAcross(baseColour(component, x, y), x, Span{left, right});
        image_.set(x, y, y == top ? lighten(colour, 0.25) : colour);
      }
    }
  }

  // Reflecting swaps the two ends, so the copy of columns 14 to 16 about column 22 runs from 28 to
  // 30. Only the place is mirrored: both copies are lit from the left.
  void fillMirroredRect(int left, int top, int right, int bottom, Component component) {
    fillRect(left, top, right, bottom, component);
    fillRect(2 * centreX - right, top, 2 * centreX - left, bottom, component);
  }

  void drawLine(int x0, int y0, int x1, int y1, Rgb colour) {
    // Stepping along the longer axis leaves no gaps. From (11, 15) to (20, 14) there are 9 steps,
    // and y turns from 15 to 14 at step 5. Equal end points give zero steps and a single pixel.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps == 0 ? 0.0 : double(i) / steps;
      image_.set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                 static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
    }
  }

  void drawMirroredLine(int x0, int y0, int x1, int y1, Rgb colour) {
    drawLine(x0, y0, x1, y1, colour);
    drawLine(2 * centreX - x0, y0, 2 * centreX - x1, y1, colour);
  }

  void paintSuspension() {
    const Rgb arm = grey(112);
    drawMirroredLine(11, 15, 20, 14, arm);
    drawMirroredLine(11, 19, 20, 20, arm);
    drawMirroredLine(12, 68, 20, 67, arm);
    drawMirroredLine(12, 74, 20, 75, arm);
  }

  void paintFloor() {
    const Profile floor{{30, 6}, {35, 14}, {59, 14}, {63, 10}, {70, 5}};
    for (int y = floor.front().row; y <= floor.back().row; ++y) {
      const int half = halfWidthAt(floor, y);
      for (int x = centreX - half; x <= centreX + half; ++x) {
        const bool rim = x == centreX - half || x == centreX + half;
        image_.set(x, y, rim ? grey(70) : grey(40));
      }
    }
  }

  void paintTyre(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        // Corner pixels are left untouched to round the tyre, so whatever was painted there before
        // shows through.
        const bool corner = (x == left || x == right) && (y == top || y == bottom);
        if (!corner) {
          image_.set(x, y, tyreColour(x - left, right - left, y == top));
        }
      }
    }
  }

  static Rgb tyreColour(int column, int lastColumn, bool frontEdge) {
    Rgb colour = grey(50);
    if (column == 0) {
      colour = grey(78);
    } else if (column == 1) {
      colour = grey(64);
    } else if (column == lastColumn) {
      colour = grey(36);
    }
    return frontEdge ? lighten(colour, 0.1) : colour;
  }

  void paintTyres() {
    // The right-hand tyres are placed by explicit columns, not reflected, and like the left ones
    // are lit on their left side.
    paintTyre(4, 11, 10, 23);
    paintTyre(34, 11, 40, 23);
    paintTyre(3, 63, 11, 80);
    paintTyre(33, 63, 41, 80);
  }

  void paintSidepods() {
    fillProfile({{33, 6}, {36, 11}, {47, 11}, {55, 8}, {61, 5}, {66, 3}}, Component::Sidepod);
    // Radiator inlets: dark mouths just behind the leading edge.
    for (int x = 13; x <= 16; ++x) {
      // Row 36 is where the sidepod reaches its full half-width of 11. These columns lie between
      // its rim and the edge of the body, which is painted later and would cover anything nearer
      // the centre.
      image_.set(x, 36, grey(24));
      image_.set(2 * centreX - x, 36, grey(24));
    }
  }

  void paintBody() {
    fillProfile({{1, 1}, {7, 2}, {18, 3}, {28, 4}, {33, 5}, {44, 6}, {52, 6}, {62, 4}, {74, 2}},
                Component::Body);
  }

  void paintCockpit() {
    // Narrower than the body on each of its rows, so a strip of bodywork remains on both sides.
    const Profile opening{{33, 1}, {35, 3}, {42, 3}, {44, 2}};
    for (int y = opening.front().row; y <= opening.back().row; ++y) {
      const int half = halfWidthAt(opening, y);
      for (int x = centreX - half; x <= centreX + half; ++x) {
        image_.set(x, y, grey(30));
      }
    }
    paintHalo();
    paintHelmet();
  }

  // Safety hoop seen from above: a centre pillar forking round the cockpit.
  void paintHalo() {
    const Rgb halo = grey(86);
    drawLine(centreX, 28, centreX, 32, halo);
    drawMirroredLine(centreX - 1, 33, centreX - 3, 35, halo);
    drawMirroredLine(centreX - 3, 36, centreX - 3, 37, halo);
  }

  void paintHelmet() {
    const double cx = centreX;
    const double cy = 39.0;
    for (int y = 36; y <= 42; ++y) {
      for (int x = centreX - 3; x <= centreX + 3; ++x) {
        const double dx = x - cx;
        const double dy = y - cy;
        // Keeps offsets such as (2, 1), with a squared distance of 5, and drops (2, 2) with 8. The
        // result is a 5 by 5 disc without its corners, inside the slightly larger loop.
        if (dx * dx + dy * dy <= 6.5) {
          image_.set(x, y, helmetShade(dx, dy));
        }
      }
    }
  }

  Rgb helmetShade(double dx, double dy) const {
    // Must come before the highlight test, which would otherwise claim the left part of this row.
    if (dy <= -2.0) {
      return grey(44);  // visor, facing forward
    }
    if (dx + dy <= -1.5) {
      return lighten(livery_.helmet, 0.5);
    }
    if (dx + dy >= 2.0) {
      return darken(livery_.helmet, 0.4);
    }
    return livery_.helmet;
  }

  // Airbox mouth behind the helmet, then a shark-fin ridge down the spine.
  void paintEngineCover() {
    for (int x = centreX - 1; x <= centreX + 1; ++x) {
      image_.set(x, 44, grey(22));
      image_.set(x, 45, grey(34));
    }
    for (int y = 47; y <= 72; ++y) {
      // Asks for the body colour again so that the ridge keeps the livery's stripes and colour
      // changes, with a lit column on the spine and a shadow beside it.
      image_.set(centreX, y, lighten(baseColour(Component::Body, centreX, y), 0.35));
      image_.set(centreX + 1, y, darken(baseColour(Component::Body, centreX + 1, y), 0.3));
    }
    // Carries the tail on past the body's last row, 74; the rear wing then covers row 79.
    for (int y = 74; y <= 79; ++y) {
      for (int x = centreX - 1; x <= centreX + 1; ++x) {
        image_.set(x, y, x == centreX - 1 ? grey(70) : grey(46));
      }
    }
  }

  void paintMirrors() {
    fillMirroredRect(14, 30, 16, 31, Component::Mirror);
    // The stalk's first pixel lies on the body's edge, so this has to run after paintBody().
    drawMirroredLine(17, 31, 18, 31, grey(90));
  }

  void paintFrontWing() {
    for (int x = 6; x <= 38; ++x) {
      // Columns more than 10 from the centre sit one row further back, so the tips reach row 8,
      // still within the endplates.
      const int sweep = std::abs(x - centreX) > 10 ? 1 : 0;
      paintWingColumn(x, 3 + sweep, 4 + sweep, Component::FrontWing);
      paintWingColumn(x, 5 + sweep, 7 + sweep, Component::FrontFlap);
    }
    fillMirroredRect(5, 2, 5, 9, Component::Endplate);
  }

  void paintRearWing() {
    for (int x = 13; x <= 31; ++x) {
      paintWingColumn(x, 79, 81, Component::RearWing);
      paintWingColumn(x, 82, 84, Component::RearFlap);
    }
    fillMirroredRect(12, 76, 12, 85, Component::Endplate);
  }

  // Wing elements are lit along their leading edge and shaded at the trailing one.
  void paintWingColumn(int x, int top, int bottom, Component component) {
    for (int y = top; y <= bottom; ++y) {
      Rgb colour = baseColour(component, x, y);
      if (y == top) {
        colour = lighten(colour, 0.35);
      } else if (y == bottom) {
        colour = darken(colour, 0.3);
      }
      image_.set(x, y, colour);
    }
  }

  Livery livery_;
  Image image_;
};

}  // namespace

Image paintCar(const Livery& livery) { return CarPainter(livery).paint(); }

}  // namespace korvix::art
