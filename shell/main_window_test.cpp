#include "shell/main_window.h"

#include <gtest/gtest.h>

#include "core/exec_error.h"
#include "core/main_layout.h"
#include "filepanel/list_line.h"

namespace {

TEST(MainWindow, AssociationsPutTheFileNameAtTheCaret) {
    EXPECT_EQ(AssociationCommand("notepad.exe ^.txt", "readme.txt"), "notepad.exe readme.txt");
    EXPECT_EQ(AssociationCommand("less ^", "notes.md"), "less notes.md");
    EXPECT_EQ(AssociationCommand("a ^b ^c", "x.y"), "a x.y");
    // Without a caret the name follows the program.
    EXPECT_EQ(AssociationCommand("xdg-open", "photo.png"), "xdg-open photo.png");
}

TEST(MainWindow, ExecutionErrorTexts) {
    EXPECT_STREQ(ExecErrorText(0), "Out of memory.");
    EXPECT_STREQ(ExecErrorText(2), "File not found.");
    EXPECT_STREQ(ExecErrorText(3), "Path not found.");
    for (UINT unknown : {1u, 4u, 7u, 8u, 9u, 19u, 31u})
        EXPECT_STREQ(ExecErrorText(unknown), "Unknown error.") << unknown;
    EXPECT_STREQ(ExecErrorText(11), "Invalid .EXE file (non-Windows .EXE or error in .EXE image).");
}

// The summary of the largest directory the list reports (9,999
// subdirectories, 99,999 files, 9999.99 MB) shows whole on the status line.
TEST(MainWindow, TheLargestListSummaryFitsTheStatusLine) {
    const std::string summary = FormatListSummary(9999, 99999, 9999ull * 1048576 + 1048576 * 99 / 100 + 1);
    ASSERT_EQ(summary, "  Contains:  9999 subdirectories and 99999 files totalling 9999.99 MB");
    EXPECT_GE(StatusLinePlacement(BaseUnits{8, 16}).width / 8, static_cast<int>(summary.size()));
}

}  // namespace
