// The native command line, as tables: window ids, then whole launches.
#include "platform/x11/launch_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"

namespace korvix::x11 {
namespace {

// Feeds text and word lists to the command line parser and compares what comes back, row by row.
// Each table is built alike: a row struct, a PrintTo overload that GoogleTest calls when it
// reports a row, a fixture carrying the row, one test body, and an instantiation whose lambda
// names the rows. The bodies share no state and open no display, so rows run in any order. A last
// plain test searches the usage text for the options it must mention.
struct WindowIdCase {
  const char* text;
  // Empty means that the text must be refused, not that the row has no expectation.
  std::optional<unsigned long> id;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row is printed as raw bytes.
void PrintTo(const WindowIdCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class WindowIdTable : public ::testing::TestWithParam<WindowIdCase> {};

TEST_P(WindowIdTable, ReadsDecimalAndHexOnly) {
  EXPECT_EQ(ParseWindowId(GetParam().text), GetParam().id) << "text '" << GetParam().text << "'";
}

// Hex digits and the prefix count in either case: 0X2a is 2 * 16 + 10 = 42. The upper bound is 32
// bits, so 0xffffffff passes and 0x100000000, one more, is refused even where unsigned long could
// hold it. Zero is refused because it is Xlib's None. A sign, a leading space or trailing letters
// refuse the whole text; no leading part of it is used.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIdTable,
    ::testing::Values(WindowIdCase{"4194305", 4194305ul}, WindowIdCase{"0x400001", 0x400001ul},
                      WindowIdCase{"0X2a", 42ul}, WindowIdCase{"0xffffffff", 0xFFFFFFFFul},
                      WindowIdCase{"", std::nullopt}, WindowIdCase{"0x", std::nullopt},
                      WindowIdCase{"junk", std::nullopt}, WindowIdCase{"12junk", std::nullopt},
                      WindowIdCase{"0x12g", std::nullopt}, WindowIdCase{"-5", std::nullopt},
                      WindowIdCase{" 12", std::nullopt}, WindowIdCase{"0", std::nullopt},
                      WindowIdCase{"0x100000000", std::nullopt},
                      WindowIdCase{"99999999999999999999", std::nullopt}),
    [](const auto& info) { return "text_" + korvix::testing::TestNameOf(info.param.text); });

struct LaunchCase {
  // The words after the program's name; an empty list is a start with no arguments.
  std::vector<std::string> arguments;
  const char* host_window;  // XSCREENSAVER_WINDOW, nullptr when unset
  LaunchAction action;
  Placement placement;
  // Not tied to a hosted placement: the /p rows expect the pane's id here together with
  // kOwnWindow.
  unsigned long window_id;
  // The switch keeps the case it was typed in, while an id is rewritten in decimal: "/P" with
  // "0x4d2" becomes "/P 1234", as 4 * 256 + 13 * 16 + 2 is 1234.
  const char* saver_arguments;
};

using korvix::testing::Joined;

// The words, and the host's window where the daemon's variable names one.
std::string LaunchText(const std::vector<std::string>& arguments, const char* host_window) {
  std::string text = "korvix";
  for (const std::string& word : arguments) text += " " + word;
  if (host_window != nullptr) text += std::string(" in ") + host_window;
  return text;
}

// GoogleTest wants unique names within a suite. "-root" alone, with "0x500001" and with "junk" are
// three rows with the same words, so the host's window has to be part of the name. It is appended
// as it stands and may therefore hold only letters, digits and underscores.
std::string LaunchName(const std::vector<std::string>& arguments, const char* host_window) {
  std::string name = korvix::testing::CommandLineName(Joined(arguments));
  if (host_window != nullptr) name += std::string("_in_") + host_window;
  return name;
}

void PrintTo(const LaunchCase& c, std::ostream* out) {
  *out << LaunchText(c.arguments, c.host_window);
}

class LaunchTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTable, DecidesWhatToRun) {
  const LaunchCase& expected = GetParam();
  // The daemon's variable comes from the row as a plain argument, so the test sets nothing in the
  // environment.
  const LaunchOptions options = ParseLaunchOptions(expected.arguments, expected.host_window);
  SCOPED_TRACE("arguments '" + Joined(expected.arguments) + "'");
  // Fatal on a mismatch, since the action decides which of the fields below mean anything. The
  // parser's own error is added to show why a good line was refused.
  ASSERT_EQ(options.action, expected.action) << options.error;
  if (expected.action == LaunchAction::kError) {
    EXPECT_FALSE(options.error.empty());
    return;
  }
  // Help and version rows end here too, so the placement, id and saver arguments in those rows are
  // fillers that nothing compares.
  if (expected.action != LaunchAction::kRun) return;
  EXPECT_EQ(options.placement, expected.placement);
  EXPECT_EQ(options.window_id, expected.window_id);
  EXPECT_EQ(options.saver_arguments, expected.saver_arguments);
}

// Short names keep a row on one line; the hack option table below uses them as well.
constexpr LaunchAction kRun = LaunchAction::kRun;
constexpr LaunchAction kError = LaunchAction::kError;
constexpr Placement kOwn = Placement::kOwnWindow;
constexpr Placement kHost = Placement::kHostWindow;
constexpr Placement kRoot = Placement::kRootWindow;

// The hosted rows fix the precedence: an id on the command line beats the daemon's variable, which
// beats -root. A variable that does not parse is an error, even with -root to fall back on.
// "/C:1234" is accepted but its number is dropped, leaving "/C". Two switches together, or a
// switch with -root, are refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchTable,
    ::testing::Values(
        // Standalone and the Windows switches.
        LaunchCase{{}, nullptr, kRun, kOwn, 0, "/s"},
        LaunchCase{{"/s"}, nullptr, kRun, kOwn, 0, "/s"},
        LaunchCase{{"/S"}, nullptr, kRun, kOwn, 0, "/S"},
        LaunchCase{{"/c"}, nullptr, kRun, kOwn, 0, "/c"},
        LaunchCase{{"/C:1234"}, nullptr, kRun, kOwn, 0, "/C"},
        LaunchCase{{"/a"}, nullptr, kRun, kOwn, 0, "/a"},
        LaunchCase{{"/p", "1234"}, nullptr, kRun, kOwn, 1234, "/p 1234"},
        LaunchCase{{"/P", "0x4d2"}, nullptr, kRun, kOwn, 1234, "/P 1234"},
        LaunchCase{{"/p:0x4d2"}, nullptr, kRun, kOwn, 1234, "/p 1234"},
        // Hosted: the id given, the daemon's variable, the root window.
        LaunchCase{{"-window-id", "4194305"}, nullptr, kRun, kHost, 4194305, "/s"},
        LaunchCase{{"-window-id", "0x400001"}, nullptr, kRun, kHost, 0x400001, "/s"},
        LaunchCase{{"--window-id", "0x400001"}, "0x500001", kRun, kHost, 0x400001, "/s"},
        LaunchCase{{"-root"}, nullptr, kRun, kRoot, 0, "/s"},
        LaunchCase{{"-root"}, "0x500001", kRun, kHost, 0x500001, "/s"},
        LaunchCase{{}, "0x500001", kRun, kHost, 0x500001, "/s"},
        LaunchCase{{"-root", "-display", ":3"}, nullptr, kRun, kRoot, 0, "/s"},
        LaunchCase{{"--help"}, nullptr, LaunchAction::kHelp, kOwn, 0, ""},
        LaunchCase{{"-root", "--version"}, nullptr, LaunchAction::kVersion, kOwn, 0, ""},
        // Wrong ones: each a clear error, never a run.
        LaunchCase{{"-window-id"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"-window-id", "junk"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"-window-id", "0x"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"-root"}, "junk", kError, kOwn, 0, ""},
        LaunchCase{{"/p"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"/p", "pane"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"/x"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"-s"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"/sx"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"/s", "/c"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"/s", "-root"}, nullptr, kError, kOwn, 0, ""},
        LaunchCase{{"-display"}, nullptr, kError, kOwn, 0, ""}),
    [](const auto& info) { return LaunchName(info.param.arguments, info.param.host_window); });

// XScreenSaver starts every hack with any of its standard options; the
// "Show frame rate" setting passes --fps.
struct HackOptionCase {
  // In a row that must fail, the last word has to be the one at fault, because the test looks for
  // it in the error.
  std::vector<std::string> arguments;
  // When false, the three fields after it are not compared.
  bool runs;
  bool show_fps;
  int nice_increment;
  Placement placement;
};

void PrintTo(const HackOptionCase& c, std::ostream* out) {
  *out << LaunchText(c.arguments, nullptr);
}

class HackOptionTable : public ::testing::TestWithParam<HackOptionCase> {};

TEST_P(HackOptionTable, AcceptsTheStandardOptions) {
  const HackOptionCase& expected = GetParam();
  const LaunchOptions options = ParseLaunchOptions(expected.arguments, nullptr);
  SCOPED_TRACE("arguments '" + Joined(expected.arguments) + "'");
  ASSERT_EQ(options.action, expected.runs ? kRun : kError) << options.error;
  if (!expected.runs) {
    // The message must quote the offending word: "fast" for "-delay fast", and the option itself
    // for "-visual" without a value.
    EXPECT_NE(options.error.find(expected.arguments.back()), std::string::npos) << options.error;
    return;
  }
  EXPECT_EQ(options.show_fps, expected.show_fps);
  EXPECT_EQ(options.nice_increment, expected.nice_increment);
  EXPECT_EQ(options.placement, expected.placement);
  // None of these options reaches the saver's own arguments, which stay those of a plain start.
  EXPECT_EQ(options.saver_arguments, "/s");
}

// One or two dashes are equal, three are refused. The word after -nice is taken as its value even
// when it starts with a dash, so "--nice -5" gives -5, while "1.5" is refused for not being a
// whole number. Options such as -mono or -geometry are accepted and leave the compared fields at
// their defaults.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HackOptionTable,
    ::testing::Values(HackOptionCase{{"-fps"}, true, true, 0, kOwn},
                      HackOptionCase{{"--fps"}, true, true, 0, kOwn},
                      HackOptionCase{{"-root", "--fps"}, true, true, 0, kRoot},
                      HackOptionCase{{"-window"}, true, false, 0, kOwn},
                      HackOptionCase{{"--window"}, true, false, 0, kOwn},
                      HackOptionCase{{"-install"}, true, false, 0, kOwn},
                      HackOptionCase{{"-mono"}, true, false, 0, kOwn},
                      HackOptionCase{{"-visual", "default"}, true, false, 0, kOwn},
                      HackOptionCase{{"--visual", "0x21"}, true, false, 0, kOwn},
                      HackOptionCase{{"-geometry", "800x600"}, true, false, 0, kOwn},
                      HackOptionCase{{"-geometry", "800x600+10+10"}, true, false, 0, kOwn},
                      HackOptionCase{{"-delay", "10000"}, true, false, 0, kOwn},
                      HackOptionCase{{"--delay", "0"}, true, false, 0, kOwn},
                      HackOptionCase{{"-nice", "10"}, true, false, 10, kOwn},
                      HackOptionCase{{"--nice", "-5"}, true, false, -5, kOwn},
                      HackOptionCase{
                          {"-root", "-delay", "20000", "-fps", "-nice", "4", "-install", "-mono"},
                          true,
                          true,
                          4,
                          kRoot},
                      // Each value-taking option without its value, or with junk.
                      HackOptionCase{{"-delay"}, false, false, 0, kOwn},
                      HackOptionCase{{"-delay", "fast"}, false, false, 0, kOwn},
                      HackOptionCase{{"-nice", "1.5"}, false, false, 0, kOwn},
                      HackOptionCase{{"-visual"}, false, false, 0, kOwn},
                      HackOptionCase{{"--geometry"}, false, false, 0, kOwn},
                      // Unknown ones stay refused.
                      HackOptionCase{{"-fpsx"}, false, false, 0, kOwn},
                      HackOptionCase{{"---fps"}, false, false, 0, kOwn},
                      HackOptionCase{{"-f"}, false, false, 0, kOwn}),
    [](const auto& info) { return LaunchName(info.param.arguments, nullptr); });

TEST(Usage, NamesEveryOption) {
  const std::string usage = UsageText();
  // The last entry is no option but a word the text has to contain.
  for (const char* option :
       {"-root", "-window-id", "/s", "/p", "/c", "/a", "--help", "--version", "-fps", "-window",
        "-install", "-mono", "-visual", "-geometry", "-delay", "-nice", "ignored"}) {
    // A plain substring search, so the layout and order of the usage text are free to change. It
    // does not stop at the first miss, so one run lists them all.
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace korvix::x11
