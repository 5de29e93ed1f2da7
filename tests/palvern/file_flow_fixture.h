// The fixture of the file-operation flow tests: Palvern running on a
// DrivePrefix in D:\WORK, a directory of drive D with an empty SUB, drive C
// left out of the list; and the helpers that find, tag and run keywords on
// lines by the names the list shows.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/palvern/filepanel_fixture.h"

// The host file's last-written time (a link's own), 0 when there is none.
inline std::time_t ModifiedAt(const std::filesystem::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mtime;
}

class FileFlow : public ::testing::Test {
protected:
    void SetUp() override {
        disk = prefix.addDrive('d', "disk");
        work = disk / "work";
        std::filesystem::create_directories(work / "sub");
    }

    // Starts Palvern in D:\WORK with the [OPTIONS] lines `options` (besides
    // IgnoreDrives=c) and the [ITEMS] section `items`; the boxes the script
    // does not expect are answered as `unexpected` says.
    void StartWith(const std::string& options, const std::string& items,
                   platform::headless::Unexpected unexpected = platform::headless::Unexpected::Leave) {
        run.settings("[OPTIONS]\nIgnoreDrives=c\n" + options + "[ITEMS]\n" + items);
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        run.script().setUnexpected(unexpected);
    }

    int Index(const std::string& name) { return run.entryIndex(name); }

    void Keyword(const char* keyword) { run.runKeyword(keyword); }

    // Makes the line of `name` the current line and runs the keyword on it.
    void KeywordOn(const std::string& name, const char* keyword) {
        const int i = Index(name);
        ASSERT_GE(i, 0) << name;
        run.runKeywordOn(i, keyword);
    }

    // Adds the lines of `names` to the tags.
    void Tag(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const int i = Index(name);
            ASSERT_GE(i, 0) << name;
            run.call([i] { SendMessage(Shell.FileListBox, LB_SETSEL, TRUE, i); });
        }
    }

    // Tags exactly the lines of `names`: UNTAG, then TOGGLE on each.
    void TagOnly(const std::vector<std::string>& names) {
        run.runKeyword("UNTAG");
        for (const std::string& name : names)
            KeywordOn(name, "TOGGLE");
    }

    std::size_t TagCount() { return run.harness().listSelection(Shell.FileListBox).size(); }

    std::vector<platform::headless::SeenBox> Boxes() { return run.script().seen(); }

    DrivePrefix prefix;
    std::filesystem::path disk, work;
    PalvernRun run{prefix};
};
