// The command line on Wayland and the choice of backend, as tables.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "platform/common/backend_choice.h"
#include "platform/wayland/launch_options.h"

namespace korvix::wayland {
namespace {

// The rows fill the members by position: the command line, the expected action, the output's name
// and the arguments passed on to the saver. In rows that expect kError the last two are not
// compared.
struct LaunchCase {
  std::vector<std::string> arguments;
  LaunchAction action;
  std::string output;
  std::string saver_arguments;
};

using korvix::testing::Joined;

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << "korvix " << Joined(c.arguments); }

class LaunchTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTable, ReadsTheSwitchesAndTheOutput) {
  const LaunchOptions options = ParseLaunchOptions(GetParam().arguments);
  std::string words;
  // The command line goes into the failure messages; for the row without arguments it is empty.
  for (const std::string& word : GetParam().arguments) words += word + " ";
  EXPECT_EQ(options.action, GetParam().action) << words;
  // A refused command line has to carry some error text, whose wording is left open. The return
  // keeps the output and the saver's arguments out of the comparison after an error.
  if (options.action == LaunchAction::kError) {
    EXPECT_FALSE(options.error.empty()) << words;
    return;
  }
  EXPECT_EQ(options.output_name, GetParam().output) << words;
  EXPECT_EQ(options.saver_arguments, GetParam().saver_arguments) << words;
}

// No arguments count as /s, and a switch keeps its letter case, while /c:1234 is cut to /c.
// --output takes its name from the next word or after an equals sign, and a missing or empty name
// is an error. /s with /c, /p, -root and /sx are errors too, yet --help wins over the junk after
// it.
INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchTable,
    ::testing::Values(LaunchCase{{}, LaunchAction::kRun, "", "/s"},
                      LaunchCase{{"/s"}, LaunchAction::kRun, "", "/s"},
                      LaunchCase{{"/S"}, LaunchAction::kRun, "", "/S"},
                      LaunchCase{{"/c"}, LaunchAction::kRun, "", "/c"},
                      LaunchCase{{"/c:1234"}, LaunchAction::kRun, "", "/c"},
                      LaunchCase{{"/A"}, LaunchAction::kRun, "", "/A"},
                      LaunchCase{{"--output", "DP-2"}, LaunchAction::kRun, "DP-2", "/s"},
                      LaunchCase{{"--output=HDMI-A-1", "/s"}, LaunchAction::kRun, "HDMI-A-1", "/s"},
                      LaunchCase{{"--output"}, LaunchAction::kError, "", ""},
                      LaunchCase{{"--output="}, LaunchAction::kError, "", ""},
                      LaunchCase{{"/p", "1234"}, LaunchAction::kError, "", ""},
                      LaunchCase{{"/s", "/c"}, LaunchAction::kError, "", ""},
                      LaunchCase{{"-root"}, LaunchAction::kError, "", ""},
                      LaunchCase{{"/sx"}, LaunchAction::kError, "", ""},
                      LaunchCase{{"--help", "junk"}, LaunchAction::kHelp, "", "/s"},
                      LaunchCase{{"--version"}, LaunchAction::kVersion, "", "/s"}),
    [](const auto& info) {
      // These cases carry no description, so the name is made from the arguments. GoogleTest wants
      // names that are unique within the suite and not empty, so /s and /S, and the row without
      // arguments, need names of their own.
      return korvix::testing::CommandLineName(Joined(info.param.arguments));
    });

struct ChoiceCase {
  const char* what;
  std::vector<std::string> arguments;
  // Null stands for an unset variable and an empty string for one set to nothing; with no switch
  // given, both lead to X11.
  const char* wayland_display;
  const char* xscreensaver_window;
  common::Backend backend;
  // What remains of the arguments for the backend: --wayland and --x11 are taken out, while the
  // others, such as -root or /p 77, stay in their order.
  std::vector<std::string> left;
  bool error;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.what; }

class ChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTable, ChoosesByTheEnvironmentUnlessForced) {
  const ChoiceCase& c = GetParam();
  // Both variables are passed in as values, so a case sets them without touching this process's
  // environment.
  const common::BackendChoice choice =
      common::ChooseBackend(c.arguments, c.wayland_display, c.xscreensaver_window);
  EXPECT_EQ(!choice.error.empty(), c.error) << c.what;
  // With an error the backend and the remaining arguments are not compared, so what the row with
  // both switches lists for them does not count.
  if (c.error) return;
  EXPECT_EQ(choice.backend, c.backend) << c.what;
  EXPECT_EQ(choice.arguments, c.left) << c.what;
}

using common::Backend;
// The rows show an order of precedence: a forcing switch comes first, even over XScreenSaver's
// window; then that window, -root, --window-id or /p choose X11; then a WAYLAND_DISPLAY that is
// not empty chooses Wayland; X11 is what is left. Forcing both is an error.
INSTANTIATE_TEST_SUITE_P(
    Environments, ChoiceTable,
    ::testing::Values(
        ChoiceCase{"a Wayland desk", {}, "wayland-1", nullptr, Backend::kWayland, {}, false},
        ChoiceCase{"an X desk", {}, nullptr, nullptr, Backend::kX11, {}, false},
        ChoiceCase{"WAYLAND_DISPLAY empty", {}, "", nullptr, Backend::kX11, {}, false},
        ChoiceCase{"a dialog on a Wayland desk",
                   {"/c"},
                   "wayland-1",
                   nullptr,
                   Backend::kWayland,
                   {"/c"},
                   false},
        ChoiceCase{"forced Wayland",
                   {"--wayland", "/s"},
                   nullptr,
                   nullptr,
                   Backend::kWayland,
                   {"/s"},
                   false},
        ChoiceCase{
            "forced X11", {"/s", "--x11"}, "wayland-1", nullptr, Backend::kX11, {"/s"}, false},
        ChoiceCase{
            "both forced", {"--x11", "--wayland"}, "wayland-1", nullptr, Backend::kX11, {}, true},
        ChoiceCase{"XScreenSaver's window beside a leaked WAYLAND_DISPLAY",
                   {},
                   "wayland-1",
                   "0x400001",
                   Backend::kX11,
                   {},
                   false},
        ChoiceCase{"-root beside WAYLAND_DISPLAY",
                   {"-root"},
                   "wayland-1",
                   nullptr,
                   Backend::kX11,
                   {"-root"},
                   false},
        ChoiceCase{"--window-id beside WAYLAND_DISPLAY",
                   {"--window-id", "77"},
                   "wayland-1",
                   nullptr,
                   Backend::kX11,
                   {"--window-id", "77"},
                   false},
        ChoiceCase{"a preview beside WAYLAND_DISPLAY",
                   {"/p", "77"},
                   "wayland-1",
                   nullptr,
                   Backend::kX11,
                   {"/p", "77"},
                   false},
        ChoiceCase{"forced Wayland with XScreenSaver's window",
                   {"--wayland"},
                   nullptr,
                   "0x400001",
                   Backend::kWayland,
                   {},
                   false}),
    korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::wayland
