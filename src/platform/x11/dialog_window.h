// A dialog as a small top-level X window of fixed size, centred on the
// screen, with its labels and its one button as child windows named by
// their texts. Closing it through the window manager ends only its loop.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/text_window.h"
#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix::x11 {

class DialogWindow {
 public:
  // `end` ends the program at once, for a button that answers kEndNow.
  DialogWindow(const DisplayConnection& connection, FontCache& fonts, const PixelFormat& format,
               DialogEvents& events, std::function<void()> end);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  void Create(const WindowDesign& design);
  void Show();
  void Close();
  // None once closed.
  Window window() const { return window_; }
  bool Handle(const XEvent& event);

 private:
  void CreateControl(const ControlDesign& design, const FontDesign& window_font);
  void SetFixedSize(int width, int height);
  bool IsButton(Window window) const;
  void Press();

  const DisplayConnection& connection_;
  FontCache& fonts_;
  PixelFormat format_;
  DialogEvents& events_;
  std::function<void()> end_;
  Window window_ = None;
  std::vector<std::unique_ptr<TextWindow>> labels_;
  std::unique_ptr<TextWindow> button_;
  bool button_pressed_ = false;
};

}  // namespace korvix::x11
