// KeySyms as the core's neutral keys: the same key whatever the shift
// state, and nothing of X's own codes past the layer.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool are macros.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <ostream>
#include <string>

#include "case_names.h"
#include "platform/x11/keys.h"

namespace korvix::x11 {
namespace {

struct KeyCase {
  KeySym symbol;
  Key key;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  const char* name = XKeysymToString(c.symbol);
  *out << (name != nullptr ? std::string("XK_") + name : "NoSymbol");
}

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, ReachTheCoreAsOneNeutralKey) {
  EXPECT_EQ(KeyOfKeySym(GetParam().symbol), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, Keys,
    ::testing::Values(KeyCase{XK_a, static_cast<Key>('A')}, KeyCase{XK_A, static_cast<Key>('A')},
                      KeyCase{XK_z, static_cast<Key>('Z')}, KeyCase{XK_Z, static_cast<Key>('Z')},
                      KeyCase{XK_0, static_cast<Key>('0')}, KeyCase{XK_9, static_cast<Key>('9')},
                      KeyCase{XK_Escape, Key::kEscape}, KeyCase{XK_Return, Key::kEnter},
                      KeyCase{XK_KP_Enter, Key::kEnter}, KeyCase{XK_space, Key::kSpace},
                      KeyCase{XK_Tab, Key::kTab}, KeyCase{XK_BackSpace, Key::kBackspace},
                      KeyCase{XK_Shift_L, Key::kOther}, KeyCase{XK_F1, Key::kOther},
                      KeyCase{XK_adiaeresis, Key::kOther}, KeyCase{NoSymbol, Key::kOther}),
    korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::x11
