#include "platform/web/web_toolkit.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace korvix::web {
namespace {

const char* const kPage = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;

EM_JS(int, PageWidth, (), { return window.innerWidth; });
EM_JS(int, PageHeight, (), { return window.innerHeight; });
EM_JS(void, SetPageTitle, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(void, SetPointerShown, (bool shown), { document.body.style.cursor = shown ? "" : "none"; });
EM_JS(void, ShowEndedCard, (), { document.body.classList.add("ended"); });

// Copies a rectangle of RGBA bytes onto the page's canvas.
EM_JS(void, PutPixels, (const void* rgba, int x, int y, int width, int height), {
  const canvas = document.getElementById("race");
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext("2d").putImageData(new ImageData(bytes, width, height), x, y);
});

// The page's keys as the core knows them: keyCode carries the letters in
// upper case, the digits and the named keys with the core's own codes.
Key KeyOf(unsigned long key_code) {
  for (const Key named : {Key::kBackspace, Key::kTab, Key::kEnter, Key::kEscape, Key::kSpace}) {
    if (key_code == static_cast<unsigned long>(named)) return named;
  }
  return KeyOfCharacter(static_cast<std::uint32_t>(key_code));
}

// The page numbers its buttons left, middle, right, back, forward.
Button ButtonOf(unsigned short button) {
  constexpr Button kButtons[] = {Button::kLeft, Button::kMiddle, Button::kRight, Button::kBack,
                                 Button::kForward};
  return button < 5 ? kButtons[button] : Button::kOther;
}

WebToolkit& ToolkitOf(void* user_data) { return *static_cast<WebToolkit*>(user_data); }

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user_data) {
  const std::u32string typed = scene::DecodeUtf8(event->key);
  ToolkitOf(user_data).OnKey(KeyOf(event->keyCode), typed.size() == 1 ? typed[0] : 0);
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user_data) {
  WebToolkit& toolkit = ToolkitOf(user_data);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    toolkit.OnPointerAt(event->clientX, event->clientY);
  } else {
    toolkit.OnButton(ButtonOf(event->button), type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  }
  return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user_data) {
  ToolkitOf(user_data).OnPageResized();
  return EM_FALSE;
}

EM_BOOL OnFrame(double now_ms, void* user_data) {
  return ToolkitOf(user_data).OnAnimationFrame(now_ms);
}

}  // namespace

// ---- Program and loop -------------------------------------------------------------

// The page runs the loop: after start-up the page's events and animation
// frames call the core, and Run returns to the page at once.
void WebToolkit::Run(const WindowDesign& design, SaverCore& core) {
  frames_.emplace(core);
  input_.emplace(core);
  placement_ = design.client;
  scene().Create(design);
  scene().Resize(PageWidth(), PageHeight());
  emscripten_set_canvas_element_size("#race", PageWidth(), PageHeight());
  Handle(core.OnLoad());
  if (ended_) return;
  if (!shown_) Show(true);
  emscripten_set_keydown_callback(kPage, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousedown_callback(kPage, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(kPage, this, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(kPage, this, EM_TRUE, OnMouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnResize);
  emscripten_request_animation_frame_loop(OnFrame, this);
}

bool WebToolkit::OnAnimationFrame(double now_ms) {
  if (ended_) return false;
  Handle(frames_->OnDisplayFrame(static_cast<std::int64_t>(now_ms)));
  if (!ended_) Present();
  return !ended_;
}

void WebToolkit::Handle(Verdict verdict) {
  if (verdict == Verdict::kEndNow && !ended_) EndSaver();
}

// A page cannot close itself: the saver stops listening and drawing, and
// the page shows that the race has ended.
void WebToolkit::EndSaver() {
  ended_ = true;
  emscripten_html5_remove_all_event_listeners();
  ShowEndedCard();
}

// What changed since the last frame goes onto the page's canvas.
void WebToolkit::Present() {
  if (!shown_) return;
  scene().DrawChangedControls();
  const scene::Canvas& canvas = scene().canvas();
  for (const scene::Rect& rect : scene().canvas().damage().Take()) {
    rgba_.resize(static_cast<std::size_t>(rect.width) * rect.height * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        const std::uint32_t rgb = canvas.Pixel(x, y);
        *out++ = static_cast<std::uint8_t>(rgb >> 16);
        *out++ = static_cast<std::uint8_t>(rgb >> 8);
        *out++ = static_cast<std::uint8_t>(rgb);
        *out++ = 0xFF;
      }
    }
    PutPixels(rgba_.data(), rect.x, rect.y, rect.width, rect.height);
  }
}

std::uint32_t WebToolkit::TickCount() const {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

// The page's clock in microseconds, mixed with the date: two pages opened
// at once still draw different races.
std::uint64_t WebToolkit::FineTicks() const {
  return static_cast<std::uint64_t>(emscripten_date_now() * 1000) ^
         static_cast<std::uint64_t>(emscripten_get_now() * 1000);
}

// ---- The screen: the page ------------------------------------------------------------

TwipScale WebToolkit::TwipsPerPixel() const {
  return {scene::kTwipsPerPixel, scene::kTwipsPerPixel};
}

TwipSize WebToolkit::Size() const {
  return {scene().canvas().width() * scene::kTwipsPerPixel,
          scene().canvas().height() * scene::kTwipsPerPixel};
}

std::vector<MonitorArea> WebToolkit::Monitors() const {
  return {MonitorArea{{0, 0, scene().canvas().width(), scene().canvas().height()}, true}};
}

// The race goes on at the page's new size, as after a display change; a
// page of no size (folded away) keeps the last.
void WebToolkit::OnPageResized() {
  const int width = PageWidth();
  const int height = PageHeight();
  if (ended_ || width <= 0 || height <= 0 ||
      (width == scene().canvas().width() && height == scene().canvas().height())) {
    return;
  }
  emscripten_set_canvas_element_size("#race", width, height);
  scene().Resize(width, height);
  Handle(input_->Handle(DisplayChangedEvent()));
}

// The page always runs the full-screen race: it has no modal loop to run
// a dialog in, and start-up never asks for one.
Verdict WebToolkit::RunModalDialog(const WindowDesign&, DialogEvents&) { return Verdict::kGoOn; }

// ---- The race window ---------------------------------------------------------------

void WebToolkit::SetCaption(std::string_view caption) {
  SetPageTitle(std::string(caption).c_str());
}

// The page is always on top.
void WebToolkit::Show(bool) {
  shown_ = true;
  Present();
}

void WebToolkit::ShowPointer(bool shown) { SetPointerShown(shown); }

// ---- Input ------------------------------------------------------------------------

void WebToolkit::OnKey(Key key, char32_t typed) {
  if (ended_) return;
  Handle(input_->Handle(KeyDownEvent(key, typed)));
}

void WebToolkit::OnButton(Button button, bool pressed) {
  if (ended_) return;
  Handle(input_->Handle(ButtonEvent(button, pressed)));
}

void WebToolkit::OnPointerAt(int x, int y) {
  if (ended_) return;
  Handle(input_->Handle(PointerMoveOf(x * scene::kTwipsPerPixel, y * scene::kTwipsPerPixel)));
}

}  // namespace korvix::web
