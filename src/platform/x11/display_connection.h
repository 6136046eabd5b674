// The one connection to the X server, with the atoms the saver uses and the
// facts about the screen it learns once.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>

namespace korvix::x11 {

class DisplayConnection {
 public:
  // Connects to `name` (the DISPLAY variable when empty); nullptr when the
  // server cannot be reached.
  static std::unique_ptr<DisplayConnection> Open(const std::string& name = {});
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  Display* display() const { return display_; }
  int screen() const { return screen_; }
  Window root() const { return root_; }
  int fd() const { return ConnectionNumber(display_); }
  // Shared memory needs a server on this machine: a Unix socket.
  bool local() const { return local_; }

  Atom utf8_string() const { return utf8_string_; }
  Atom net_wm_name() const { return net_wm_name_; }
  Atom wm_protocols() const { return wm_protocols_; }
  Atom wm_delete_window() const { return wm_delete_window_; }
  // Where a list window keeps its rows, one per line, for other programs.
  Atom rows() const { return rows_; }

  // Both the EWMH name (UTF-8) and the ICCCM one, so every tool reads it.
  void SetName(Window window, std::string_view name) const;
  // The UTF-8 name, or the ICCCM name; empty when the window has none.
  std::string Name(Window window) const;
  void SetUtf8Property(Window window, Atom property, std::string_view value) const;
  std::string Utf8Property(Window window, Atom property) const;
  // A window this connection can query; false once it is destroyed.
  bool Exists(Window window) const;

 private:
  explicit DisplayConnection(Display* display);

  Display* display_;
  int screen_;
  Window root_;
  bool local_;
  Atom utf8_string_;
  Atom net_wm_name_;
  Atom wm_protocols_;
  Atom wm_delete_window_;
  Atom rows_;
};

}  // namespace korvix::x11
