// SIGTERM and SIGINT, read on a thread of their own. The main thread sees a
// signal as a readable descriptor beside the X connection and ends in
// order; if it has not ended a short grace later (an Xlib call waits on a
// server that holds a grab or has stopped), the watch thread ends the
// process itself. Either way the process dies by the signal it was sent, as
// the saver daemon expects of a hack.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace korvix::x11 {

class SignalWatch {
 public:
  // How long the main thread has to end in order.
  static constexpr std::chrono::milliseconds kGrace{50};

  // Blocks both signals in every thread and starts the watch thread.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable once a signal came; -1 when the system refused a watch (the
  // signals then keep their default action).
  int fd() const { return notice_fd_; }
  // The signal that came, or 0.
  int TakePending();
  // Dies by `signal` with its default action: called by the ending that a
  // signal started, once the program is done.
  [[noreturn]] static void EndBySignal(int signal);

 private:
  void Watch();

  sigset_t watched_{};
  sigset_t before_{};
  // Three descriptors in all: a process allowed few keeps the rest for
  // its fonts.
  int signal_fd_ = -1;
  int stop_fd_ = -1;
  int notice_fd_ = -1;
  std::atomic<int> received_{0};
  std::thread thread_;
};

}  // namespace korvix::x11
