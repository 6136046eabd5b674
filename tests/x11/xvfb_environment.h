// A private Xvfb for the X11 layer's tests: started before the first test,
// DISPLAY pointed at it, stopped after the last. Xvfb picks a free display
// number itself (-displayfd), so test processes side by side never share
// one. Discovery (--gtest_list_tests) runs no test and starts nothing.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace korvix::x11_testing {

class XvfbEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // The server writes its display number to descriptor 3.
    const char* arguments[] = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                               "1024x768x24", "-nolisten",  "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
    const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                    const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string number;
    char digit = 0;
    while (failed == 0 && read(pipe_ends[0], &digit, 1) == 1 && digit != '\n') number += digit;
    close(pipe_ends[0]);
    ASSERT_EQ(failed, 0) << "Xvfb could not be started";
    ASSERT_FALSE(number.empty()) << "Xvfb named no display";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace korvix::x11_testing
