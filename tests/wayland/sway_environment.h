// A private headless sway for the Wayland layer's tests: started before the
// first test in a runtime folder of its own, XDG_RUNTIME_DIR and
// WAYLAND_DISPLAY pointed at it, stopped after the last. Sway refuses to
// run as root: as root it runs as nobody, in a folder nobody owns.
// Discovery (--gtest_list_tests) runs no test and starts nothing.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace korvix::wayland_testing {

class SwayEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp writes the name over the X's, hence the writable array, and opens the folder to its
    // owner alone. runtime_ is set once that worked, so TearDown does not go after a folder that
    // was never made.
    char folder[] = "/tmp/korvix-wayland-tests-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    runtime_ = folder;
    const std::string config = runtime_ + "/config";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // sway starts.
    std::ofstream(config) << "xwayland disable\noutput HEADLESS-1 mode 640x480@60Hz\n";
    std::vector<std::string> words;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      ASSERT_EQ(chown(folder, nobody->pw_uid, nobody->pw_gid), 0);
      ASSERT_EQ(chown(config.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      // setpriv replaces itself with sway, so pid_ is sway's own process and the signals in
      // TearDown reach it.
      words = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    }
    words.insert(words.end(), {"sway", "-c", config});
    // This is sway's whole environment, not an addition to ours: a WAYLAND_DISPLAY or DISPLAY of
    // the desk the tests run on does not reach it.
    std::vector<std::string> environment = {
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "HOME=" + runtime_,
        "XDG_RUNTIME_DIR=" + runtime_,
        "WLR_BACKENDS=headless",
        "WLR_RENDERER=pixman",
        "WLR_LIBINPUT_NO_DEVICES=1",
        "WLR_HEADLESS_OUTPUTS=1"};
    std::vector<char*> arguments;
    // The pointers lead into the strings, so words and environment must not change until the
    // spawn; both lists have to end in a null.
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (std::string& variable : environment) variables.push_back(variable.data());
    variables.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Sway gets the signals' default actions, whatever this process was given.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t terminating;
    sigemptyset(&none);
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGTERM);
    sigaddset(&terminating, SIGINT);
    // A blocked signal stays blocked and an ignored one ignored across exec, which could keep
    // TearDown's SIGTERM from ending sway. Neither setting takes effect without its flag below.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &terminating);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Returns an error number, 0 for success. As root it starts setpriv, so a missing sway shows
    // in the wait for the socket instead.
    const int failed = posix_spawnp(&pid_, arguments[0], &actions, &attributes, arguments.data(),
                                    variables.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(failed, 0) << "sway could not be started";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!std::filesystem::exists(runtime_ + "/wayland-1") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(std::filesystem::exists(runtime_ + "/wayland-1")) << "sway opened no socket";
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
  }

  void TearDown() override {
    // pid_ is still -1 if SetUp stopped before the spawn, and kill with -1 would signal every
    // process it may.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      // 0 means sway is still running; the call that finds it ended also reaps it. After 3 seconds
      // SIGKILL ends it, and the wait without WNOHANG then collects it.
      while (waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = -1;
    }
    std::error_code ignored;
    // The error_code overload does not throw when a file cannot be removed, so leftovers fail no
    // test.
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
  }

 private:
  pid_t pid_ = -1;
  std::string runtime_;
};

}  // namespace korvix::wayland_testing
