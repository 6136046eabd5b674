#include "platform/x11/signal_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

namespace korvix::x11 {

SignalWatch::SignalWatch() {
  sigemptyset(&watched_);
  sigaddset(&watched_, SIGTERM);
  sigaddset(&watched_, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &watched_, &before_) != 0) return;
  signal_fd_ = signalfd(-1, &watched_, SFD_CLOEXEC);
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  notice_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signal_fd_ < 0 || stop_fd_ < 0 || notice_fd_ < 0) {
    for (int fd : {signal_fd_, stop_fd_, notice_fd_}) {
      if (fd >= 0) close(fd);
    }
    signal_fd_ = stop_fd_ = notice_fd_ = -1;
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    return;
  }
  thread_ = std::thread(&SignalWatch::Watch, this);
}

SignalWatch::~SignalWatch() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof(one)) < 0) {
    // The thread then ends with the process.
    thread_.detach();
  } else {
    thread_.join();
  }
  for (int fd : {signal_fd_, stop_fd_, notice_fd_}) close(fd);
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

// Waits for a signal or for the watch to stop. A signal is passed on, and
// after the grace the process ends unless the main thread ended it first.
void SignalWatch::Watch() {
  pollfd watched[2] = {{signal_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  while (poll(watched, 2, -1) < 0) {
  }
  if ((watched[1].revents & POLLIN) != 0) return;
  signalfd_siginfo info{};
  if (read(signal_fd_, &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info))) return;
  received_ = static_cast<int>(info.ssi_signo);
  const std::uint64_t notice = 1;
  if (write(notice_fd_, &notice, sizeof(notice)) < 0) EndBySignal(received_);
  pollfd stop = {stop_fd_, POLLIN, 0};
  if (poll(&stop, 1, static_cast<int>(kGrace.count())) > 0) return;
  EndBySignal(received_);
}

// Asked once a frame: the flag spares a system call while no signal came.
int SignalWatch::TakePending() {
  std::uint64_t notice = 0;
  if (received_ == 0 || notice_fd_ < 0 ||
      read(notice_fd_, &notice, sizeof(notice)) != static_cast<ssize_t>(sizeof(notice))) {
    return 0;
  }
  return received_;
}

void SignalWatch::EndBySignal(int signal) {
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  std::signal(signal, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Unreachable for SIGTERM and SIGINT with their default action.
  std::_Exit(128 + signal);
}

}  // namespace korvix::x11
