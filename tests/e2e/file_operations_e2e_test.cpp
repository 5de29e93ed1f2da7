// Copying and delivering end to end: the real PALVERN in a real tmux with
// its default settings. Two files tagged with the mouse go to another drive
// with F5 ("Copy tagged"); two others are picked up with the right button
// and delivered into a subdirectory from the Files menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "tests/e2e/palvern_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// 2001-05-06 07:08:10 UTC, a time no file gets by being written now.
constexpr std::time_t kOldTime = 989132890;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::time_t modifiedAt(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Drive C holds WORK with SUB and four files dated kOldTime; drive D is an
// empty directory of its own. The program starts in C:\WORK.
class FileOperationsEndToEnd : public PalvernSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PalvernSession::SetUp());
        makeWork({files().begin(), files().end()});
        fs::create_directories(driveD());
        fs::create_directories(windows());
        const fs::path devices = prefix() / "dosdevices";
        fs::create_directories(devices);
        fs::create_symlink("../drive_c", devices / "c:");
        fs::create_symlink(home(), devices / "h:");
        fs::create_symlink(driveD(), devices / "d:");
        for (const auto& [name, text] : files()) {
            const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (work() / name).c_str(), times, 0), 0) << name;
        }
    }

    static const std::map<std::string, std::string>& files() {
        static const std::map<std::string, std::string> files{
            {"a.txt", "alpha\n"}, {"b.txt", "bravo bravo\n"}, {"c.txt", "charlie\n"}, {"notes", "some notes\n"}};
        return files;
    }

    fs::path driveD() const { return root() / "ddisk"; }

    // Clicks the list line that shows `name` with the button code (0 left,
    // 2 right, 16 Ctrl+left).
    void clickLine(const std::string& name, int code) {
        const Cell cell = cellOf(name + " ");
        ASSERT_GE(cell.row, 0) << name << " is not on the screen\n" << tmux().capture();
        tmux().click(cell.col + 1, cell.row, code);
    }

    // Waits until each file of `names` stands in `directory` with the
    // contents and the date it has in WORK; each difference is a failure
    // once the deadline has passed.
    void expectCopies(const fs::path& directory, const std::vector<std::string>& names) {
        auto isCopy = [&](const std::string& name) {
            return modifiedAt(directory / name) == kOldTime && contentsOf(directory / name) == files().at(name);
        };
        if (pollUntil([&] { return std::all_of(names.begin(), names.end(), isCopy); }))
            return;
        for (const std::string& name : names) {
            EXPECT_EQ(contentsOf(directory / name), files().at(name)) << directory / name;
            EXPECT_EQ(modifiedAt(directory / name), kOldTime) << directory / name;
        }
        ADD_FAILURE() << tmux().capture();
    }
};

TEST_F(FileOperationsEndToEnd, CopyTaggedToAnotherDriveThenPickUpAndDeliver) {
    ASSERT_NO_FATAL_FAILURE(start(work()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 4 files")) << tmux().capture();
    EXPECT_NE(tmux().capture().find("<F5 > Copy tagged"), std::string::npos) << tmux().capture();

    // A click tags a.txt alone, a Ctrl+click adds b.txt; F5 asks where to.
    ASSERT_NO_FATAL_FAILURE(clickLine("a.txt", 0));
    ASSERT_NO_FATAL_FAILURE(clickLine("b.txt", 16));
    tmux().sendKeys({"F5"});
    ASSERT_TRUE(tmux().waitForText("Enter destination DIRECTORY spec(s):")) << tmux().capture();
    // The default setup shares time while it copies.
    EXPECT_NE(tmux().capture().find("Palvern SAFE File Copy"), std::string::npos) << tmux().capture();
    tmux().sendBytes("d:\\");
    ASSERT_TRUE(tmux().waitForText("D:\\")) << tmux().capture();
    tmux().sendKeys({"Enter"});
    expectCopies(driveD(), {"a.txt", "b.txt"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("Enter destination") == std::string::npos; }))
        << tmux().capture();
    EXPECT_FALSE(fs::exists(driveD() / "c.txt"));
    EXPECT_FALSE(fs::exists(driveD() / "notes"));
    for (const auto& [name, text] : files())
        EXPECT_EQ(contentsOf(work() / name), text) << name;

    // c.txt and notes tagged with the mouse, the right button picks them up:
    // the caption counts them.
    ASSERT_NO_FATAL_FAILURE(clickLine("c.txt", 0));
    ASSERT_NO_FATAL_FAILURE(clickLine("notes", 16));
    ASSERT_NO_FATAL_FAILURE(clickLine("notes", 2));
    ASSERT_TRUE(tmux().waitForText("2 Files Ready for Delivery")) << tmux().capture();

    // Into SUB with a double click on its line, then Files > Deliver here.
    const Cell sub = cellOf("sub ");
    ASSERT_GE(sub.row, 0) << tmux().capture();
    tmux().doubleClick(sub.col + 1, sub.row);
    ASSERT_TRUE(tmux().waitForText("C:\\work\\sub")) << tmux().capture();
    tmux().sendKeys({"M-f"});
    ASSERT_TRUE(tmux().waitForText("Deliver here (copy)")) << tmux().capture();
    tmux().sendKeys({"v"});
    expectCopies(work() / "sub", {"c.txt", "notes"});
    ASSERT_TRUE(tmux().waitForText("Contains:  0 subdirectories and 2 files")) << tmux().capture();
    EXPECT_FALSE(fs::exists(work() / "sub" / "a.txt"));
    // Delivery copies: the picked-up files are still where they were.
    EXPECT_EQ(contentsOf(work() / "c.txt"), files().at("c.txt"));
    EXPECT_EQ(contentsOf(work() / "notes"), files().at("notes"));
}

}  // namespace
}  // namespace e2e
