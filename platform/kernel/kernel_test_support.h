// What the KERNEL tests share: a private prefix for each test, a recording
// program, and waiting with a deadline.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/prefix.h"
#include "tests/support/test_prefix.h"
#include "tests/support/wait_for.h"

namespace platform::kernel::testing {

using ::waitFor;

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& file, const std::string& text, bool executable = false) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    ::chmod(file.c_str(), executable ? 0755 : 0644);
}

// What a shell command printed.
inline std::string runCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// A private tmux server for one test, killed at its end.
class TmuxServer {
public:
    explicit TmuxServer(fs::path socket) : m_socket(std::move(socket)) {
        m_started = std::system(("tmux -S " + m_socket.string()
                                 + " -f /dev/null new-session -d -s test -x 100 -y 30 'sleep 600'")
                                    .c_str())
                    == 0;
    }
    ~TmuxServer() { std::system(("tmux -S " + m_socket.string() + " kill-server 2>/dev/null").c_str()); }
    bool started() const { return m_started; }
    std::string command(const std::string& arguments) const {
        return runCommand("tmux -S " + m_socket.string() + " " + arguments + " 2>/dev/null");
    }
    std::string sessionNumber() const {
        std::string id = command("display-message -p -t test '#{session_id}'");
        return id.substr(1, id.find('\n') - 1);
    }
    // "active id" for each window.
    std::vector<std::string> windows() const {
        std::vector<std::string> list;
        std::istringstream lines(command("list-windows -t test -F '#{window_active} #{window_id}'"));
        for (std::string line; std::getline(lines, line);)
            list.push_back(line);
        return list;
    }

private:
    fs::path m_socket;
    bool m_started = false;
};

// What the recording program wrote: its arguments in order, and the rest
// as name=value.
struct Record {
    std::vector<std::string> args;
    std::map<std::string, std::string> values;
};

inline Record parseRecord(const std::string& text) {
    Record record;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (name == "arg")
            record.args.push_back(value);
        else
            record.values[name] = value;
    }
    return record;
}

// A private prefix: dosdevices/c: -> drive_c, the Windows directory with
// the recording program RECORD.EXE, and drive_c/WORK as the current
// directory. The environment points at it for the test and is put back
// after.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tempPrefix.emplace("kernel");
        m_root = m_tempPrefix->root();
        m_prefix = m_tempPrefix->prefix();
        fs::create_directories(m_prefix / "dosdevices");
        fs::create_directories(m_prefix / "drive_c" / "WINDOWS");
        fs::create_directories(work());
        fs::create_symlink("../drive_c", m_prefix / "dosdevices" / "c:");
        fs::create_symlink("/", m_prefix / "dosdevices" / "z:");
        writeFile(windows() / "RECORD.EXE", kRecorder, true);

        fs::current_path(work());
        m_tempPrefix->setEnv("RECORD_FILE", recordFile().string());
        for (const char* name : {"TMUX", "TMUX_PANE", "RECORD_STATUS", "RECORD_HOLD", "COMSPEC"})
            m_tempPrefix->unsetEnv(name);
        platform::dos::reset_services();
    }

    void TearDown() override { m_tempPrefix.reset(); }

    fs::path windows() const { return m_prefix / "drive_c" / "WINDOWS"; }
    fs::path work() const { return m_prefix / "drive_c" / "WORK"; }
    fs::path recordFile() const { return m_root / "record.txt"; }

    std::optional<Record> waitForRecord() {
        if (!waitFor([&] { return fs::exists(recordFile()); }))
            return std::nullopt;
        return parseRecord(readFile(recordFile()));
    }

    void writeSystemIni(const std::string& text) { writeFile(windows() / "SYSTEM.INI", text); }

    // Writes its arguments, one a line, its working directory, some of its
    // environment (its tmux pane among it) and whether it has a terminal,
    // then prints a line, waits (up to 20 s) for the file $RECORD_HOLD when
    // that is set, and ends with $RECORD_STATUS.
    static constexpr const char* kRecorder = "#!/bin/sh\n"
                                             "{\n"
                                             "  echo \"cwd=$(pwd -P)\"\n"
                                             "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                                             "  echo \"COMSPEC=$COMSPEC\"\n"
                                             "  echo \"TEMP=$TEMP\"\n"
                                             "  echo \"pane=$TMUX_PANE\"\n"
                                             "  if (: </dev/tty) 2>/dev/null; then echo tty=yes; else echo tty=no; fi\n"
                                             "  echo \"sid=$(cut -d' ' -f6 /proc/$$/stat)\"\n"
                                             "} > \"$RECORD_FILE.part\" && mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n"
                                             "echo recorder-output\n"
                                             "i=0\n"
                                             "while [ -n \"$RECORD_HOLD\" ] && [ ! -e \"$RECORD_HOLD\" ] && [ $i -lt "
                                             "2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                             "exit ${RECORD_STATUS:-0}\n";

    std::optional<TestPrefix> m_tempPrefix;
    fs::path m_root;
    fs::path m_prefix;
};

}  // namespace platform::kernel::testing
