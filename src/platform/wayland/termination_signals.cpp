/*
 * Turns SIGTERM and SIGINT into reads: the constructor blocks them and opens a signalfd,
 * TakePending reads one without waiting, and the destructor restores the former mask.
 */
#include "platform/wayland/termination_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>

namespace korvix::wayland {

TerminationSignals::TerminationSignals() {
  sigemptyset(&watched_);
  sigaddset(&watched_, SIGTERM);
  sigaddset(&watched_, SIGINT);
  // Blocked first, since an unblocked signal would take its default action instead of waiting for
  // the descriptor.
  if (sigprocmask(SIG_BLOCK, &watched_, &before_) != 0) return;
  fd_ = signalfd(-1, &watched_, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) sigprocmask(SIG_SETMASK, &before_, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (fd_ < 0) return;
  close(fd_);
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

int TerminationSignals::TakePending() {
  if (fd_ < 0) return 0;
  signalfd_siginfo info{};
  const ssize_t got = read(fd_, &info, sizeof(info));
  return got == static_cast<ssize_t>(sizeof(info)) ? static_cast<int>(info.ssi_signo) : 0;
}

void TerminationSignals::DieBy(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  // Reached only if the raise did not end the process; SIGTERM, 15, gives the shell's customary
  // 143.
  std::_Exit(128 + signal_number);
}

}  // namespace korvix::wayland
