// The real PALVERN in a private tmux, on a fresh prefix of the test's own.
//
// PalvernSession owns the test's temporary directory: the prefix (drive C
// in prefix/drive_c, the Windows directory below it, and C:\WORK where most
// tests keep their files) and a home directory.
// A test lays its files out there, may write its own settings file, and
// then starts the program in a directory of its choice; start() returns
// once the program shows its first frame (the list's summary line). The
// session, and the tmux server with it, goes when the test ends.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/tmux_session.h"

namespace e2e {

// Where a text stands on the pane: its row and the column of its first
// character, or -1 and -1 when it is not there. The last row that holds it
// wins, so that a name in the list is found below a title that holds it too.
struct Cell {
    int col = -1;
    int row = -1;
};

inline Cell cellOf(const std::vector<std::string>& rows, const std::string& text) {
    Cell cell;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t at = rows[r].find(text);
        if (at != std::string::npos)
            cell = {static_cast<int>(at), static_cast<int>(r)};
    }
    return cell;
}

class PalvernSession : public ::testing::Test {
protected:
    void SetUp() override {
        m_palvern = buildDirectory() / "palvern";
        ASSERT_TRUE(std::filesystem::exists(m_palvern)) << m_palvern;
        std::filesystem::create_directories(home());
    }

    const std::filesystem::path& palvern() const { return m_palvern; }
    std::filesystem::path root() const { return m_dir.path(); }
    std::filesystem::path prefix() const { return root() / "prefix"; }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path driveC() const { return prefix() / "drive_c"; }
    std::filesystem::path windows() const { return driveC() / "WINDOWS"; }
    std::filesystem::path work() const { return driveC() / "work"; }

    // Makes C:\WORK with an empty SUB and the files, each name with its text.
    void makeWork(const std::vector<std::pair<std::string, std::string>>& files) const {
        std::filesystem::create_directories(work() / "sub");
        for (const auto& [name, text] : files)
            std::ofstream(work() / name) << text;
    }

    // C:\TOOLS\RECORD.SH, a program that writes its arguments and its
    // directory to `record`, a line each: to a side file first, renamed, so
    // that the record is whole once it exists.
    void writeRecorder(const std::filesystem::path& record) const {
        std::filesystem::create_directories(driveC() / "TOOLS");
        const std::filesystem::path script = driveC() / "TOOLS" / "record.sh";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "out="
                              << shellQuoted(record.string())
                              << "\n"
                                 ": > \"$out.part\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                                 "pwd >> \"$out.part\"\n"
                                 "mv \"$out.part\" \"$out\"\n";
        ::chmod(script.c_str(), 0755);
    }

    // Writes the settings file the program reads instead of its default one.
    void writeSettings(const std::string& text) const {
        std::filesystem::create_directories(windows());
        std::ofstream(windows() / "palvern.ini") << text;
    }

    // The options of a tmux session running the program on the prefix.
    TmuxSession::Options options() const {
        TmuxSession::Options options;
        options.env["PALVERN_PREFIX"] = prefix().string();
        options.env["HOME"] = home().string();
        return options;
    }

    // The shell line that runs the program in `directory`, then prints its
    // exit status and keeps the pane open.
    std::string command(const std::filesystem::path& directory) const {
        return "cd " + shellQuoted(directory.string()) + " && " + shellQuoted(m_palvern.string())
               + "; echo \"exit $?\"; exec cat";
    }

    // Starts the program in `directory` and waits for its first frame.
    void start(const std::filesystem::path& directory) { start(directory, options()); }
    void start(const std::filesystem::path& directory, const TmuxSession::Options& options) {
        ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
        m_tmux = std::make_unique<TmuxSession>(command(directory), options);
        ASSERT_TRUE(m_tmux->started());
        ASSERT_TRUE(m_tmux->waitForText("Contains:")) << m_tmux->capture();
    }

    TmuxSession& tmux() const { return *m_tmux; }

    // Where `text` stands on the pane now.
    Cell cellOf(const std::string& text) const { return e2e::cellOf(m_tmux->lines(), text); }

private:
    TempDir m_dir;
    std::filesystem::path m_palvern;
    std::unique_ptr<TmuxSession> m_tmux;
};

}  // namespace e2e
