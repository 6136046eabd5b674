// Which visual a window of our own takes, as a table of the visuals a
// screen offers.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

#include "case_names.h"
#include "platform/x11/visual_format.h"

namespace korvix::x11 {
namespace {

// Checks PickVisual against made-up screens, without a server. These constants describe visuals by
// class, depth and, where colours are split by bits, the red, green and blue masks. Each row lists
// what a screen offers and its default, and expects the index of the visual to take.
const VisualFacts kTrue24{TrueColor, 24, 0xFF0000, 0x00FF00, 0x0000FF};
// The masks cover 24 of the 32 bits; the eight left over are what tells this alpha visual from a
// merely deeper one.
const VisualFacts kArgb32{TrueColor, 32, 0xFF0000, 0x00FF00, 0x0000FF};
// Ten bits a colour fill all 30, so nothing is left for alpha.
const VisualFacts kTrue30{TrueColor, 30, 0x3FF00000, 0x000FFC00, 0x000003FF};
const VisualFacts kTrue16{TrueColor, 16, 0xF800, 0x07E0, 0x001F};
const VisualFacts kTrue15{TrueColor, 15, 0x7C00, 0x03E0, 0x001F};
const VisualFacts kTrue8{TrueColor, 8, 0x07, 0x38, 0xC0};
const VisualFacts kDirect8{DirectColor, 8, 0x07, 0x38, 0xC0};
const VisualFacts kDirect24{DirectColor, 24, 0xFF0000, 0x00FF00, 0x0000FF};
const VisualFacts kPseudo8{PseudoColor, 8};
const VisualFacts kStaticColor8{StaticColor, 8};
const VisualFacts kGray1{StaticGray, 1};
const VisualFacts kGrayScale8{GrayScale, 8};

struct PickCase {
  const char* what;
  std::vector<VisualFacts> offered;
  // An index into offered, or -1 when the screen offers nothing.
  int default_index;
  int picked;  // -1: none
};

void PrintTo(const PickCase& c, std::ostream* out) { *out << c.what; }

class PickTable : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickTable, TakesTheVisualThatShowsTheRaceInColour) {
  EXPECT_EQ(PickVisual(GetParam().offered, GetParam().default_index), GetParam().picked)
      << GetParam().what;
}

// A TrueColor or DirectColor default is kept, even with a TrueColor beside it. Otherwise the
// deepest TrueColor without alpha wins, then DirectColor: of depths 8, 16, 32 with alpha and 24,
// index 3 is picked.
INSTANTIATE_TEST_SUITE_P(
    Screens, PickTable,
    ::testing::Values(
        PickCase{"a TrueColor default", {kArgb32, kTrue24}, 1, 1},
        PickCase{"a DirectColor default", {kTrue24, kDirect24}, 1, 1},
        PickCase{"an 8-bit screen's TrueColor before its DirectColor",
                 {kGray1, kPseudo8, kDirect8, kTrue8},
                 1,
                 3},
        PickCase{"the deepest TrueColor, never the ARGB one",
                 {kPseudo8, kTrue16, kArgb32, kTrue24},
                 0,
                 3},
        PickCase{"30 bits deeper than 24", {kPseudo8, kTrue24, kTrue30}, 0, 2},
        PickCase{"15 bits under a StaticColor default", {kStaticColor8, kTrue15}, 0, 1},
        PickCase{
            "DirectColor where TrueColor has alpha only", {kPseudo8, kArgb32, kDirect24}, 0, 2},
        PickCase{"nothing but the ARGB visual", {kGray1, kArgb32}, 0, -1},
        PickCase{"a monochrome screen", {kGray1}, 0, -1},
        PickCase{"grey scales only", {kGrayScale8, kGray1}, 0, -1},
        PickCase{"no visual at all", {}, -1, -1}),
    korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::x11
