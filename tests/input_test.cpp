// The one normaliser every backend's input and window events go through:
// what each series of the system's events becomes for the race window's
// handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiet_core.h"
#include "toolkit/input.h"

namespace korvix {
namespace {

// Writes down each handler call; answers kEndNow to the call named `ends`.
class CallLog final : public testing::QuietCore {
 public:
  // With no name given, ends_ is empty and Log answers kGoOn to each call, which is what the
  // Series tests need.
  explicit CallLog(std::string ends = "") : ends_(std::move(ends)) {}
  std::vector<std::string> calls;

  Verdict OnKeyDown(Key key) override {
    // The key is written as its number, so Key::kSpace is logged as "key 32" and Key::kEscape as
    // "key 27".
    return Log("key " + std::to_string(static_cast<int>(key)));
  }
  Verdict OnKeyPress(char32_t c) override { return Log("typed " + std::to_string(c)); }
  Verdict OnMouseDown(int button) override { return Log("down " + std::to_string(button)); }
  Verdict OnMouseMove(float x, float y) override {
    // Coordinates are cut to whole numbers, since std::to_string of a float would put 150.000000
    // into the text to compare.
    return Log("move " + std::to_string(static_cast<int>(x)) + "," +
               std::to_string(static_cast<int>(y)));
  }
  Verdict OnClick() override { return Log("click"); }
  Verdict OnListClick() override { return Log("list click"); }
  // The word cover in front keeps these moves apart from the race window's, both in the expected
  // lists and when ends_ is matched from the start of the text.
  Verdict OnCoverMouseMove(std::int32_t x, std::int32_t y) override {
    return Log("cover move " + std::to_string(x) + "," + std::to_string(y));
  }
  Verdict OnDestroyed() override { return Log("closed"); }
  Verdict OnDisplayChange() override { return Log("display change"); }

 private:
  Verdict Log(std::string call) {
    // ends_ is matched as a prefix, so "down" stops at "down 1" whatever the button. Any string
    // starts with the empty one, hence the second test: without it a log given no ending name
    // would end at its first call. The answer is worked out before the move below, after which the
    // text of call can no longer be relied on.
    const bool end = call.starts_with(ends_) && !ends_.empty();
    // The ending call is logged too, so a test can see that it was the last one.
    calls.push_back(std::move(call));
    return end ? Verdict::kEndNow : Verdict::kGoOn;
  }
  std::string ends_;
};

InputEvent OfKind(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

// Sets nothing but the kind; the other fields keep InputEvent's defaults, and the tables expect a
// tap to come out as button 1.
InputEvent Touch() { return OfKind(InputEvent::Kind::kTouchDown); }

struct SeriesCase {
  const char* name;
  std::vector<InputEvent> events;
  std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const SeriesCase& c, std::ostream* out) { *out << c.name; }

class Series : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(Series, BecomesTheseHandlerCalls) {
  CallLog log;
  InputNormaliser input(log);
  // One normaliser takes the whole series, so what it remembers from one event, such as a held
  // left press or a closing already told, is there for the next. This log never ends, so each
  // event has to return kGoOn, including those that cause no call.
  for (const InputEvent& event : GetParam().events) EXPECT_EQ(input.Handle(event), Verdict::kGoOn);
  // Order and number of the calls count as well as their text, so a repeated click or closing
  // fails the row.
  EXPECT_EQ(log.calls, GetParam().calls);
}

const Button kLeft = Button::kLeft;

INSTANTIATE_TEST_SUITE_P(
    Table, Series,
    ::testing::Values(
        SeriesCase{"left_press_and_release_is_a_click",
                   {ButtonEvent(kLeft, true), ButtonEvent(kLeft, false)},
                   {"down 1", "click"}},
        SeriesCase{"a_release_without_its_press_is_nothing", {ButtonEvent(kLeft, false)}, {}},
        SeriesCase{"one_press_makes_one_click",
                   {ButtonEvent(kLeft, true), ButtonEvent(kLeft, false), ButtonEvent(kLeft, false)},
                   {"down 1", "click"}},
        SeriesCase{"other_buttons_press_but_never_click",
                   {ButtonEvent(Button::kRight, true), ButtonEvent(Button::kRight, false),
                    ButtonEvent(Button::kMiddle, true), ButtonEvent(Button::kBack, true),
                    ButtonEvent(Button::kForward, true)},
                   {"down 2", "down 4", "down 8", "down 16"}},
        SeriesCase{"a_wheel_turn_is_no_press",
                   {ButtonEvent(Button::kOther, true), ButtonEvent(Button::kOther, false)},
                   {}},
        SeriesCase{"a_key_then_the_character_it_typed",
                   {KeyDownEvent(Key::kSpace, U' ')},
                   {"key 32", "typed 32"}},
        SeriesCase{"a_key_that_types_nothing", {KeyDownEvent(Key::kOther, 0)}, {"key 0"}},
        SeriesCase{"a_tap_is_a_left_press", {Touch()}, {"down 1"}},
        SeriesCase{"moves_over_the_window_and_a_cover",
                   {PointerMoveOf(150, 300), CoverPointerMoveOf(-5, 7)},
                   {"move 150,300", "cover move -5,7"}},
        SeriesCase{
            "the_list_tells_its_own_click", {OfKind(InputEvent::Kind::kListClick)}, {"list click"}},
        // Win32 tells a close and then the destruction; X11 a cover's and then
        // the race window's destruction.
        SeriesCase{"a_window_closed_twice_is_told_once",
                   {WindowClosedEvent(), WindowClosedEvent()},
                   {"closed"}},
        SeriesCase{"a_closing_after_a_display_change",
                   {DisplayChangedEvent(), WindowClosedEvent()},
                   {"display change", "closed"}},
        SeriesCase{"every_display_change_is_told",
                   {DisplayChangedEvent(), DisplayChangedEvent()},
                   {"display change", "display change"}},
        SeriesCase{"a_display_change_keeps_a_held_press_for_its_click",
                   {ButtonEvent(kLeft, true), DisplayChangedEvent(), ButtonEvent(kLeft, false)},
                   {"down 1", "display change", "click"}}),
    [](const ::testing::TestParamInfo<SeriesCase>& info) { return std::string(info.param.name); });

// An ending key-down is the last call: its character is not told.
TEST(InputNormaliser, NothingFollowsAnEndingCall) {
  // The prefix "key" makes "key 27" the ending call. Had the normaliser gone on to the character,
  // 0x1B would have added "typed 27" as a second entry.
  CallLog log("key");
  InputNormaliser input(log);
  EXPECT_EQ(input.Handle(KeyDownEvent(Key::kEscape, 0x1B)), Verdict::kEndNow);
  EXPECT_EQ(log.calls, std::vector<std::string>{"key 27"});
}

// The handler's kEndNow comes back from the normaliser, whichever kind of
// event it answered.
struct EndingCase {
  const char* name;
  const char* ends;  // the handler call that answers kEndNow
  InputEvent event;
  std::vector<std::string> calls;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndingEvents : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingEvents, TheHandlersEndComesBack) {
  // The row's prefix picks the call that answers kEndNow, for example "down" for the "down 1" that
  // a touch becomes.
  CallLog log(GetParam().ends);
  InputNormaliser input(log);
  EXPECT_EQ(input.Handle(GetParam().event), Verdict::kEndNow);
  EXPECT_EQ(log.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndingEvents,
    ::testing::Values(
        EndingCase{"the_window_closed", "closed", WindowClosedEvent(), {"closed"}},
        EndingCase{"a_display_change", "display change", DisplayChangedEvent(), {"display change"}},
        EndingCase{"a_tap", "down", Touch(), {"down 1"}},
        EndingCase{
            "a_move_over_a_cover", "cover move", CoverPointerMoveOf(3, 4), {"cover move 3,4"}}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// Where the system tells no text (Wayland's evdev codes), the key's own.
TEST(InputNormaliser, TypedCharacterOfAKeyWithoutText) {
  // Letters come out in lower case and digits unchanged. Escape gives its control character, and
  // kOther gives zero, the value that stands for no typed character in the series table.
  EXPECT_EQ(TypedCharacterOf(Key{'Q'}), U'q');
  EXPECT_EQ(TypedCharacterOf(Key{'7'}), U'7');
  EXPECT_EQ(TypedCharacterOf(Key::kEscape), U'\x1B');
  EXPECT_EQ(TypedCharacterOf(Key::kOther), U'\0');
}

}  // namespace
}  // namespace korvix
