// The settings and password dialogs: each says what this version lacks, and
// its OK button ends the program.
#pragma once

#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix {

// Controls of both dialogs, by design id.
inline constexpr ControlId kDialogLabel1 = 0;    // the message
inline constexpr ControlId kDialogLabel2 = 1;    // the credit line
inline constexpr ControlId kDialogLabel3 = 2;    // the publisher's name
inline constexpr ControlId kDialogCommand1 = 3;  // OK

WindowDesign SettingsDialogDesign();  // Form2
WindowDesign PasswordDialogDesign();  // Form3

class DialogHandlers final : public DialogEvents {
 public:
  // OK: the dialog closes and the program ends.
  Verdict OnButtonClick() override;
};

}  // namespace korvix
