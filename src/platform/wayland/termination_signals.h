// SIGTERM and SIGINT as a readable file descriptor (signalfd), polled
// beside the compositor's connection: a signal ends the saver between two
// requests, cleanly, and then the process dies by that same signal, so
// whoever sent it sees it was obeyed.
#pragma once

#include <signal.h>

namespace korvix::wayland {

class TerminationSignals {
 public:
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // -1 when the system refused; the signals then keep their default action.
  int fd() const { return fd_; }
  // Takes a pending signal, if there is one; its number, or 0.
  int TakePending();
  // The default action again, unblocked, then the signal: never returns.
  [[noreturn]] static void DieBy(int signal_number);

 private:
  sigset_t watched_{};
  sigset_t before_{};
  int fd_ = -1;
};

}  // namespace korvix::wayland
