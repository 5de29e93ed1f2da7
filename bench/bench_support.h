// What the benchmarks share: a scratch directory of their own, host commands
// run with their output thrown away, and a front-end with an in-memory
// screen and no input, for the program's windows to draw into.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/front_end.h"

extern char** environ;

namespace bench {

// A new directory `parent`/palvern-bench-XXXXXX; none (and the reason on
// stderr) when it cannot be made.
inline std::optional<std::filesystem::path> MakeScratch(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/palvern-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

// Runs argv (looked up on PATH, as words, never through a shell) with stdout
// and stderr on /dev/null; returns the exit status, -1 when it did not start
// or did not exit.
inline int RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QuietFrontEnd : public platform::FrontEnd {
public:
    platform::CellSize size() const override { return {100, 35}; }
    void present(platform::CellScreen& screen) override { screen.clearChanged(); }
    std::optional<platform::InputEvent> waitInput(std::optional<platform::Clock::time_point>) override {
        return std::nullopt;
    }
    platform::Clock::time_point now() const override { return platform::Clock::now(); }
    void beep() override {}
};

}  // namespace bench
