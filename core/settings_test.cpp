#include "core/settings.h"

#include <gtest/gtest.h>

#include "tests/support/test_prefix.h"

namespace {

Settings ReadAll(const std::string& iniPath) {
    Settings s;
    ReadWindowSettings(iniPath, s);
    ReadRemainingSettings(iniPath, s);
    return s;
}

TEST(Settings, MissingFileGivesEveryDefault) {
    TestPrefix prefix;
    const Settings s = ReadAll((prefix.root() / "none.ini").string());
    EXPECT_EQ(s.StartX, 0);
    EXPECT_EQ(s.SortMethod, 1);
    EXPECT_EQ(s.WinClose, 1);
    EXPECT_EQ(s.ShareTime, 1);
    EXPECT_EQ(s.RequireConf, 1);
    EXPECT_EQ(s.EditorName, "NOTEPAD.EXE");
    EXPECT_EQ(s.LogFilePath, "");
    EXPECT_EQ(s.BkRed, 255);
    EXPECT_EQ(s.BkGreen, 255);
    EXPECT_EQ(s.BkBlue, 235);
    EXPECT_EQ(s.LineSize, 80);
    EXPECT_EQ(s.TextFixed, 1);
    EXPECT_EQ(s.Hour24, 0);
}

TEST(Settings, KeysAreReadAsTheProfileServicesMatchThem) {
    TestPrefix prefix;
    const auto ini = prefix.root() / "PALVERN.INI";
    TestPrefix::write(ini, "[options]\r\n"
                           "startx=-40\r\n"
                           "StartY=12\r\n"
                           "IgnoreDrives=ab\r\n"
                           "VisualBeep=1\r\n"
                           "Beep=0\r\n"
                           "SortMethod=three\r\n"
                           "LogFilePath="
                               + std::string(80, 'L')
                               + "\r\n"
                                 "RequireConf=0\r\n"
                                 "[EDITOR]\r\n"
                                 "EDITORNAME=vi.exe\r\n"
                                 "EDITLINE="
                               + std::string(40, 'e')
                               + "\r\n"
                                 "[Printer]\r\n"
                                 "24hour=1\r\n"
                                 "LineSize=132\r\n");
    const Settings s = ReadAll(ini.string());
    EXPECT_EQ(s.StartX, -40);
    EXPECT_EQ(s.StartY, 12);
    EXPECT_EQ(s.IgnoreDrives, "AB");  // held in upper case
    EXPECT_EQ(s.VisualBeep, 1);
    EXPECT_EQ(s.Beep, 1);                            // forced on by VisualBeep
    EXPECT_EQ(s.SortMethod, 0);                      // not a number
    EXPECT_EQ(s.LogFilePath, std::string(66, 'L'));  // cut to its buffer
    EXPECT_EQ(s.RequireConf, 0);
    EXPECT_EQ(s.EditorName, "VI.EXE");  // written as EDITORNAME, read as EditorName
    EXPECT_EQ(s.EditLine, std::string(31, 'e'));
    EXPECT_EQ(s.Hour24, 1);
    EXPECT_EQ(s.LineSize, 132);
    EXPECT_EQ(s.BkBlue, 235);  // no COLOR section
}

}  // namespace
