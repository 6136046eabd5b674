// SIGTERM and SIGINT as a readable file descriptor (signalfd): the frame
// wait and the event loops poll it beside the X connection, so a signal
// ends the saver between two requests, never inside one. The signals are
// blocked for the process while the watch lives; no handler runs at all.
#pragma once

#include <signal.h>

namespace korvix::x11 {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // -1 when the system refused; the signals then keep their default action.
  int fd() const { return fd_; }
  // Takes a pending signal, if there is one; its number, or 0.
  int TakePending();

 private:
  sigset_t watched_{};
  sigset_t before_{};
  int fd_ = -1;
};

}  // namespace korvix::x11
