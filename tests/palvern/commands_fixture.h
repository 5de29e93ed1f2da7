// What the command tests share: a Palvern run on a prefix with drives C
// (the Windows directory), D (the start directory) and E, the recording
// program RECORD.EXE in the Windows directory, and the activity log, from
// which the command lines the program ran are read back.
#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "menus/execute_entry.h"
#include "menus/keywords.h"
#include "menus/substitute.h"
#include "tests/palvern/filepanel_fixture.h"

// One run of the recording program: its name, its working directory and
// its arguments.
struct RecordedRun {
    std::string program;
    std::string directory;
    std::vector<std::string> args;
};

class CommandsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        disk = prefix.addDrive('d', "disk");
        other = prefix.addDrive('e', "other");
        std::filesystem::create_directories(other / "work");
        std::filesystem::create_directories(disk / "sub");
        for (const char* name : {"RECORD_FILE", "COMSPEC"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("RECORD_FILE", recordFile().c_str(), 1);
        unsetenv("COMSPEC");
        recorder(windows() / "RECORD.EXE");
    }

    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::filesystem::path windows() const { return prefix.root() / "prefix" / "drive_c" / "WINDOWS"; }
    std::filesystem::path recordFile() const { return prefix.root() / "record.txt"; }
    std::filesystem::path logFile() const { return prefix.root() / "prefix" / "drive_c" / "pv.log"; }

    // Writes the recording program at a host path: it appends its name,
    // working directory and arguments to $RECORD_FILE.
    static void recorder(const std::filesystem::path& at) {
        TestPrefix::write(at, "#!/bin/sh\n"
                              "{\n"
                              "  echo \"prog=$(basename \"$0\")\"\n"
                              "  echo \"cwd=$(pwd -P)\"\n"
                              "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                              "  echo end\n"
                              "} >> \"$RECORD_FILE\"\n");
        chmod(at.c_str(), 0755);
    }

    // Starts Palvern with logging on and the given [OPTIONS] lines.
    void start(PalvernRun& run, const std::string& options = {}) {
        run.settings("[OPTIONS]\nWinClose=0\nLogActive=1\nLogFilePath=C:\\PV.LOG\n" + options
                     + "[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\n");
        run.start(disk);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        ExamineNext = 0;
    }

    // The runs of the recording program so far, in order. Programs started
    // minimized run in the background, so a caller that expects a number of
    // runs waits for them (with a deadline) instead of reading too early.
    std::vector<RecordedRun> runs(std::size_t expected = 0) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<RecordedRun> found = recordedRuns();
        while (found.size() < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            found = recordedRuns();
        }
        return found;
    }

    std::vector<RecordedRun> recordedRuns() const {
        std::vector<RecordedRun> found;
        std::istringstream lines(TestPrefix::read(recordFile()));
        RecordedRun current;
        for (std::string line; std::getline(lines, line);) {
            if (line == "end") {
                found.push_back(current);
                current = {};
            } else if (line.rfind("prog=", 0) == 0) {
                current.program = line.substr(5);
            } else if (line.rfind("cwd=", 0) == 0) {
                current.directory = line.substr(4);
            } else if (line.rfind("arg=", 0) == 0) {
                current.args.push_back(line.substr(4));
            }
        }
        return found;
    }

    // The command lines that were run, as the log's EXECUTING entries show
    // them.
    std::vector<std::string> executed() const {
        std::vector<std::string> found;
        std::istringstream lines(TestPrefix::read(logFile()));
        const std::string mark = "- EXECUTING: ";
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::size_t at = line.find(mark);
            if (at != std::string::npos)
                found.push_back(line.substr(at + mark.size()));
        }
        return found;
    }

    // Runs an entry inside the program, owned by the main window.
    static void execute(PalvernRun& run, const MenuEntry& entry) {
        run.call([&] { ExecuteEntry(Shell.MainWindow, entry); });
    }

    static MenuEntry program(std::string exePath, std::optional<std::string> switches = std::nullopt,
                             std::optional<std::string> dirPath = std::nullopt) {
        MenuEntry entry;
        entry.RunMode = RUNMODE_NORMAL;
        entry.ExePath = std::move(exePath);
        entry.Switches = std::move(switches);
        entry.DirPath = std::move(dirPath);
        return entry;
    }

    static MenuEntry keyword(std::string word) {
        MenuEntry entry;
        entry.RunMode = RUNMODE_NORMAL;
        entry.Keyword = std::move(word);
        return entry;
    }

    // Makes the line that shows `name` the list's current line.
    static void makeCurrent(PalvernRun& run, const std::string& name) {
        const std::vector<std::string> lines = run.listLines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(name) != std::string::npos) {
                run.call([&] { SendMessage(Shell.FileListBox, LB_SETCARETINDEX, i, 0); });
                return;
            }
        }
        ADD_FAILURE() << "no line shows " << name;
    }

    DrivePrefix prefix;
    std::filesystem::path disk;
    std::filesystem::path other;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
