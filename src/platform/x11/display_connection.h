// The one connection to the X server, with the atoms the saver uses and the
// facts about the screen it learns once.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace korvix::x11 {

// The errors the server has answered with. Requests to a window its owner
// has just destroyed fail as a matter of course (the DestroyNotify that
// follows ends the saver in order); a steady stream of errors means the
// saver talks to nothing and must end.
class ServerErrors {
 public:
  using Clock = std::chrono::steady_clock;
  // More than this many within one second is a stream.
  static constexpr int kStreamPerSecond = 200;

  void Count(const XErrorEvent& error, Clock::time_point now);
  int total() const { return total_; }
  unsigned char last_code() const { return last_code_; }
  bool Streaming() const { return in_second_ > kStreamPerSecond; }

 private:
  int total_ = 0;
  int in_second_ = 0;
  Clock::time_point second_start_{};
  unsigned char last_code_ = 0;
};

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

  const ServerErrors& errors() const { return errors_; }
  // The server's name for an error code ("BadMatch").
  std::string ErrorName(unsigned char code) const;

 private:
  explicit DisplayConnection(Display* display);
  static int OnError(Display* display, XErrorEvent* error);

  Display* display_;
  ServerErrors errors_;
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
