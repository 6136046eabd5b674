/*
 * Builds the designs of two small message windows and answers their button. Both go through one
 * shared builder, which adds the credit lines and OK button, so the callers differ only in
 * caption, width, taskbar presence and message. The designs are plain values: nothing appears
 * until the saver passes one to the platform's modal dialog call.
 */
#include "shell/dialogs.h"

#include <string>
#include <utility>

namespace korvix {
namespace {

constexpr char kDialogFace[] = "ＭＳ Ｐゴシック";

ControlDesign DialogLabel(ControlId id, TwipRect place, std::string text) {
  ControlDesign label = MakeControl(id, ControlKind::kLabel, place);
  label.auto_size = true;
  label.system_colours = true;
  label.text = std::move(text);
  return label;
}

// Takes the control by value and returns the changed copy, so it can wrap a label in place.
// Setting has_font together with the font marks the control as having its own.
ControlDesign WithFont(ControlDesign control, float points, bool bold) {
  control.has_font = true;
  control.font = FontDesign{kDialogFace, points, bold, false, 128};
  return control;
}

ControlDesign OkButton() {
  ControlDesign button = MakeControl(kDialogCommand1, ControlKind::kButton, {2700, 750, 650, 250});
  button.system_colours = true;
  button.text = "OK";
  return button;
}

// Positions are twips in a client area 1056 high. The button ends at 3350 across and 1000 down, so
// a client_width below 3350 would cut it off.
WindowDesign Dialog(std::string caption, float client_width, bool in_taskbar,
                    ControlDesign message) {
  WindowDesign form;
  form.caption = std::move(caption);
  form.client = {0, 0, client_width, 1056};
  form.border = BorderStyle::kFixedSingle;
  form.in_taskbar = in_taskbar;
  form.centred = true;
  form.icon = IconId::kDialog;
  form.system_colours = true;
  form.font = FontDesign{"", 9.0f, false, false, 1};
  form.controls.push_back(std::move(message));
  form.controls.push_back(
      WithFont(DialogLabel(kDialogLabel2, {360, 540, 1716, 168}, "Design: R.Aoyagi"), 8.4f, true));
  form.controls.push_back(
      WithFont(DialogLabel(kDialogLabel3, {360, 765, 1800, 195}, "Korvix Works"), 9.6f, true));
  form.controls.push_back(OkButton());
  return form;
}

}  // namespace

WindowDesign SettingsDialogDesign() {
  return Dialog("Korvixｽｸﾘｰﾝｾｰﾊﾞ1999：設定", 3708, false,
                WithFont(DialogLabel(kDialogLabel1, {270, 180, 3345, 195},
                                     "現ﾊﾞｰｼﾞｮﾝでは、設定項目はありません。"),
                         9.6f, false));
}

WindowDesign PasswordDialogDesign() {
  return Dialog("ﾊﾟｽﾜｰﾄﾞ設定", 3828, true,
                DialogLabel(kDialogLabel1, {225, 225, 3420, 180},
                            "現ﾊﾞｰｼﾞｮﾝではﾊﾟｽﾜｰﾄﾞに対応していません。"));
}

// Needs no check of which button was clicked, as the designs hold only OK.
Verdict DialogHandlers::OnButtonClick() { return Verdict::kEndNow; }

}  // namespace korvix
