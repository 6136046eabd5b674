/*
 * Runs the saver with the switches that open a dialog, and checks the dialog's design and what
 * follows once it is answered. The toolkit records the dialogs opened during Run, so the checks
 * read that record afterwards and find controls by id. How a dialog is answered has to be set
 * before Run: the button ends the program, while the close box leaves an idle window that the next
 * key ends.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "saver_test_support.h"
#include "shell/dialogs.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using testing::OptionsFor;
using testing::SaverRun;

// Returns a reference into design.controls, so the design must outlive it. A missing id throws,
// which fails the test instead of checking a wrong control.
const ControlDesign& ControlOf(const WindowDesign& design, ControlId id) {
  for (const ControlDesign& control : design.controls) {
    if (control.id == id) return control;
  }
  throw std::out_of_range("no such control");
}

struct DialogCase {
  const char* arguments;
  const char* caption;
  float client_width;
  bool in_taskbar;
  const char* message;
  TwipRect message_place;
  // True when the message label has no font of its own, so has_font is expected to be the
  // opposite.
  bool message_font_is_default;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << '"' << c.arguments << '"'; }

class DialogSwitch : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogSwitch, OpensItsDialog) {
  const DialogCase& c = GetParam();
  SaverRun run(OptionsFor(c.arguments));
  run.saver.Run();
  // Stops the test unless exactly one dialog opened, since the next line takes the first record.
  ASSERT_EQ(run.toolkit.dialogs().size(), 1u);
  const DialogRecord& dialog = run.toolkit.dialogs()[0];
  const WindowDesign& form = dialog.design;
  EXPECT_EQ(form.caption, c.caption);
  EXPECT_EQ(form.client.width, c.client_width);
  EXPECT_EQ(form.client.height, 1056);
  EXPECT_EQ(form.border, BorderStyle::kFixedSingle);
  EXPECT_TRUE(form.centred);
  EXPECT_EQ(form.in_taskbar, c.in_taskbar);
  EXPECT_EQ(form.icon, IconId::kDialog);
  EXPECT_TRUE(dialog.topmost);

  const ControlDesign& message = ControlOf(form, kDialogLabel1);
  EXPECT_EQ(message.text, c.message);
  EXPECT_EQ(message.place, c.message_place);
  EXPECT_TRUE(message.auto_size);
  EXPECT_EQ(message.has_font, !c.message_font_is_default);
  const ControlDesign& ok = ControlOf(form, kDialogCommand1);
  EXPECT_EQ(ok.kind, ControlKind::kButton);
  EXPECT_EQ(ok.text, "OK");
  EXPECT_EQ(ok.place, (TwipRect{2700, 750, 650, 250}));
  EXPECT_EQ(ControlOf(form, kDialogLabel2).place, (TwipRect{360, 540, 1716, 168}));
  EXPECT_EQ(ControlOf(form, kDialogLabel3).place, (TwipRect{360, 765, 1800, 195}));
  // A control of another kind added to either form fails here; the button is the one exception.
  for (const ControlDesign& control : form.controls) {
    if (control.id != kDialogCommand1) {
      EXPECT_EQ(control.kind, ControlKind::kLabel);
    }
  }
}

constexpr char kSettingsCaption[] = "Korvixｽｸﾘｰﾝｾｰﾊﾞ1999：設定";
constexpr char kSettingsText[] = "現ﾊﾞｰｼﾞｮﾝでは、設定項目はありません。";
constexpr char kPasswordCaption[] = "ﾊﾟｽﾜｰﾄﾞ設定";
constexpr char kPasswordText[] = "現ﾊﾞｰｼﾞｮﾝではﾊﾟｽﾜｰﾄﾞに対応していません。";

// An empty command line must open the same dialog as /c, and the case of the letter must not
// matter.
INSTANTIATE_TEST_SUITE_P(
    Switches, DialogSwitch,
    ::testing::Values(
        DialogCase{
            "/c", kSettingsCaption, 3708, false, kSettingsText, {270, 180, 3345, 195}, false},
        DialogCase{
            "/C", kSettingsCaption, 3708, false, kSettingsText, {270, 180, 3345, 195}, false},
        DialogCase{"", kSettingsCaption, 3708, false, kSettingsText, {270, 180, 3345, 195}, false},
        DialogCase{"/a", kPasswordCaption, 3828, true, kPasswordText, {225, 225, 3420, 180}, true},
        DialogCase{"/A", kPasswordCaption, 3828, true, kPasswordText, {225, 225, 3420, 180}, true}),
    [](const ::testing::TestParamInfo<DialogCase>& info) {
      // The empty case is taken out first, since substr(1) throws on an empty string. The slash is
      // spelled out because a test name may not hold one: /c becomes slash_c.
      const std::string arguments = info.param.arguments;
      return arguments.empty() ? std::string("empty") : "slash_" + arguments.substr(1);
    });

TEST(Dialogs, LabelFonts) {
  const WindowDesign form = SettingsDialogDesign();
  struct Case {
    ControlId id;
    float points;
    bool bold;
  };
  // The sizes are float literals because EXPECT_EQ compares exactly, and 9.6f is not the same
  // value as the double 9.6.
  for (const Case& c : {Case{kDialogLabel1, 9.6f, false}, Case{kDialogLabel2, 8.4f, true},
                        Case{kDialogLabel3, 9.6f, true}}) {
    const ControlDesign& label = ControlOf(form, c.id);
    EXPECT_EQ(label.font.face, "ＭＳ Ｐゴシック");
    EXPECT_EQ(label.font.points, c.points);
    EXPECT_EQ(label.font.bold, c.bold);
    EXPECT_EQ(label.font.charset, 128);
    EXPECT_FALSE(label.text.empty());
  }
}

TEST(Dialogs, OkEndsTheProgramWithoutARace) {
  for (const char* arguments : {"/c", "/a"}) {
    SaverRun run(OptionsFor(arguments));
    // Set before Run, because the dialog is opened and answered inside it.
    run.toolkit.SetDialogAction(DialogAction::kPressButton);
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << arguments;
    EXPECT_TRUE(run.toolkit.dialogs()[0].unloaded) << arguments;
    EXPECT_FALSE(run.toolkit.window_visible()) << arguments;
    EXPECT_EQ(run.toolkit.frames_waited(), 0) << arguments;
  }
}

TEST(Dialogs, CloseBoxLeavesTheEmptyDesignWindowUntilDismissed) {
  for (const char* arguments : {"/c", "/a"}) {
    SaverRun run(OptionsFor(arguments));
    run.toolkit.SetDialogAction(DialogAction::kClose);
    run.saver.Run();
    EXPECT_FALSE(run.toolkit.ended()) << arguments;
    EXPECT_TRUE(run.toolkit.window_visible());
    EXPECT_FALSE(run.toolkit.window_topmost());
    EXPECT_EQ(run.toolkit.Caption(), "Form1");
    EXPECT_EQ(run.toolkit.Placement(), (TwipRect{0, 0, 5916, 4968}));
    EXPECT_EQ(run.toolkit.ListCount(kList1), 0);
    EXPECT_EQ(run.toolkit.frames_waited(), 0);
    EXPECT_FALSE(run.toolkit.pointer_hidden());
    // The idle window still answers input although no race ran: the key waits in the queue until
    // DispatchPending delivers it, and then ends the program.
    run.toolkit.PostKey('X');
    run.toolkit.DispatchPending();
    EXPECT_TRUE(run.toolkit.ended());
  }
}

}  // namespace
}  // namespace korvix
