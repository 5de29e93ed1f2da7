// Fixture directories for the file-list tests: a private prefix whose
// dosdevices/ holds only the links a test makes (drive C for the Windows
// directory, and the drives of the test), and helpers that give host files
// exact times and sizes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/local_time.h"
#include "tests/support/test_prefix.h"

class DrivePrefix : public TestPrefix {
public:
    DrivePrefix() {
        std::filesystem::create_directories(devices());
        std::filesystem::create_directories(root() / "prefix" / "drive_c" / "WINDOWS");
        link('c', "../drive_c");
    }

    DrivePrefix(const DrivePrefix&) = delete;
    DrivePrefix& operator=(const DrivePrefix&) = delete;

    std::filesystem::path devices() const { return root() / "prefix" / "dosdevices"; }

    // Makes drive `letter` point at `target` (made when it does not exist)
    // and returns the target.
    std::filesystem::path addDrive(char letter, const std::string& name) {
        std::filesystem::path target = root() / name;
        std::filesystem::create_directories(target);
        link(letter, target.string());
        return target;
    }

    void link(char letter, const std::string& target) {
        std::filesystem::path at = devices() / (std::string(1, letter) + ":");
        std::error_code ignored;
        std::filesystem::remove(at, ignored);
        std::filesystem::create_symlink(target, at);
    }

    // A file of `size` bytes last written at the given local time.
    static void file(const std::filesystem::path& path, std::size_t size, int y, int mo, int d, int h, int mi, int s) {
        write(path, std::string(size, 'x'));
        stamp(path, y, mo, d, h, mi, s);
    }

    static void directory(const std::filesystem::path& path, int y, int mo, int d, int h, int mi, int s) {
        std::filesystem::create_directories(path);
        stamp(path, y, mo, d, h, mi, s);
    }

    static void stamp(const std::filesystem::path& path, int y, int mo, int d, int h, int mi, int s) {
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = LocalTime(y, mo, d, h, mi, s);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
};

// ---- Palvern itself on the headless front-end ---------------------------------

#include "core/settings.h"
#include "core/shell_state.h"
#include "filepanel/file_list.h"
#include "filepanel/list_line.h"
#include "menus/keywords.h"
#include "menus/menu_config.h"
#include "platform/api.h"
#include "platform/headless/box_script.h"
#include "platform/headless/harness.h"
#include "platform/text_case.h"
#include "platform/user/window_support.h"

// One run of Palvern on a DrivePrefix: the settings file is written to
// C:\WINDOWS\PALVERN.INI, the host working directory (and so the start
// directory) is the given host directory, and the boxes are answered by the
// script. The program is stopped when the run ends. The headless screen is
// 100 x 35 cells unless another size is given.
class PalvernRun {
public:
    explicit PalvernRun(DrivePrefix& prefix, platform::CellSize screen = {100, 35})
        : m_prefix(prefix), m_harness(screen) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            m_savedCwd = cwd;
        prefix.unsetEnv("TMUX");
    }

    ~PalvernRun() {
        if (m_harness.programRunning())
            m_harness.stop();
        platform::setWaitHook({});
        if (!m_savedCwd.empty() && chdir(m_savedCwd.c_str()) != 0) {
        }
    }

    PalvernRun(const PalvernRun&) = delete;
    PalvernRun& operator=(const PalvernRun&) = delete;

    std::filesystem::path windows() const { return m_prefix.root() / "prefix" / "drive_c" / "WINDOWS"; }

    void settings(const std::string& text) { TestPrefix::write(windows() / "PALVERN.INI", text); }

    // Starts Palvern with the host directory `start` as its start directory.
    void start(const std::filesystem::path& start, const std::string& commandLine = {}) {
        // Every run begins as a fresh program would.
        Shell = ShellState{};
        UserSettings = Settings{};
        static_cast<MenuTables&>(Menus) = MenuTables{};
        Menus.MenuBar = 0;
        for (int i = 0; i < FUNCTION_KEY_COUNT; ++i)
            KeyTable[i].Label = std::string(KEY_LABEL_LENGTH, ' ');
        if (chdir(start.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << start;
        platform::dos::reset_services();
        m_harness.start(WinMain, ProgramResources(), commandLine, SW_SHOWNORMAL, "PALVERN");
        m_harness.call([this] { platform::setWaitHook([this] { m_script.onWait(); }); });
        m_harness.runUntilIdle();
    }

    platform::headless::Harness& harness() { return m_harness; }
    platform::headless::BoxScript& script() { return m_script; }

    // The lines of the file list, and its status line.
    std::vector<std::string> listLines() { return m_harness.listItems(Shell.FileListBox); }
    std::vector<std::string> entryLines() {
        std::vector<std::string> lines = listLines();
        lines.resize(lines.size() >= DriveLineCount ? lines.size() - DriveLineCount : 0);
        return lines;
    }
    std::vector<std::string> driveLines() {
        std::vector<std::string> lines = listLines();
        std::size_t entries = lines.size() >= DriveLineCount ? lines.size() - DriveLineCount : 0;
        return std::vector<std::string>(lines.begin() + static_cast<long>(entries), lines.end());
    }
    std::string statusText() { return m_harness.windowText(Shell.StatusLine); }

    // The index of the entry line that shows `name` (in any case: the list
    // shows directories in capitals), or -1.
    int entryIndex(const std::string& name) {
        const std::vector<std::string> lines = entryLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (platform::text::equalsNoCase(ListLineName(lines[i]), name))
                return static_cast<int>(i);
        return -1;
    }

    // The name the list shows for the entry whose host name is `hostName`
    // (an alias for a name DOS cannot show), or nothing.
    std::string shownName(const std::string& hostName) {
        for (const std::string& line : entryLines()) {
            std::string host;
            call([&] { host = HostNameOfLine(line); });
            if (host == hostName)
                return ListLineName(line);
        }
        return {};
    }

    // Runs a keyword as a menu entry would; on a given line, that line
    // becomes the current one first.
    void runKeyword(const char* keyword) {
        call([keyword] { RunKeyword(Shell.MainWindow, keyword); });
    }
    void runKeywordOn(int index, const char* keyword) {
        call([index, keyword] {
            SendMessage(Shell.FileListBox, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
            RunKeyword(Shell.MainWindow, keyword);
        });
    }

    // Sets the host clock the program reads (the test's own, behind the
    // layer's clock seam) to `when`.
    // The clipboard's CF_TEXT, or nothing.
    std::optional<std::string> clipboardText() {
        std::optional<std::string> text;
        call([&] {
            OpenClipboard(Shell.MainWindow);
            const HGLOBAL data(GetClipboardData(CF_TEXT));
            if (data) {
                text = static_cast<const char*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        });
        return text;
    }

    void setClock(std::time_t when) {
        timespec now{};
        now.tv_sec = when;
        m_harness.hostClock().set(now);
    }

    // Runs f inside the program and waits until it is idle again.
    void call(std::function<void()> f) { m_harness.call(std::move(f)); }

private:
    DrivePrefix& m_prefix;
    platform::headless::Harness m_harness;
    platform::headless::BoxScript m_script;
    std::string m_savedCwd;
};
