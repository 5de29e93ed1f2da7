#include "shell/main_window.h"

#include <gtest/gtest.h>

#include "shell/exec_error.h"

namespace {

TEST(MainWindow, AssociationsPutTheFileNameAtTheCaret)
{
    EXPECT_EQ(AssociationCommand("notepad.exe ^.txt", "readme.txt"), "notepad.exe readme.txt");
    EXPECT_EQ(AssociationCommand("less ^", "notes.md"), "less notes.md");
    EXPECT_EQ(AssociationCommand("a ^b ^c", "x.y"), "a x.y");
    // Without a caret the name follows the program.
    EXPECT_EQ(AssociationCommand("xdg-open", "photo.png"), "xdg-open photo.png");
}

TEST(MainWindow, ExecutionErrorTexts)
{
    EXPECT_STREQ(ExecErrorText(0), "Out of memory.");
    EXPECT_STREQ(ExecErrorText(2), "File not found.");
    EXPECT_STREQ(ExecErrorText(3), "Path not found.");
    for (UINT unknown : {1u, 4u, 7u, 8u, 9u, 19u, 31u})
        EXPECT_STREQ(ExecErrorText(unknown), "Unknown error.") << unknown;
    EXPECT_STREQ(ExecErrorText(11), "Invalid .EXE file (non-Windows .EXE or error in .EXE image).");
}

}  // namespace
