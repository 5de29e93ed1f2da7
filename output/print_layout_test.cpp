// The texts and sizes of a printed page, and the forms list lines take when
// they leave the program.
#include "output/print_layout.h"

#include <gtest/gtest.h>

#include "output/list_export.h"

namespace {

TEST(PrintLayout, TimeOfDayOnBothClocks) {
    struct Case {
        int hour;
        bool hour24;
        const char* expected;
    };
    const Case cases[] = {
        {12, false, "12:05am"}, {0, false, "00:05am"}, {13, false, "01:05pm"},
        {23, false, "11:05pm"}, {13, true, "13:05"},   {0, true, "00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintClockText(c.hour, 5, c.hour24), c.expected) << c.hour << (c.hour24 ? " 24h" : "");
}

TEST(PrintLayout, Headings) {
    std::tm now{};
    now.tm_year = 94;
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 14;
    now.tm_min = 9;
    EXPECT_EQ(PrintedHeading(now, false), "Printed  03/07/94  02:09pm");
    now.tm_year = 126;
    EXPECT_EQ(PrintedHeading(now, true), "Printed  03/07/26  14:09");
    // 1993-11-30 08:41: the name stands right-aligned in twelve places.
    const WORD date = static_cast<WORD>((13 << 9) | (11 << 5) | 30);
    const WORD time = static_cast<WORD>((8 << 11) | (41 << 5));
    EXPECT_EQ(FileHeading("READ.ME", date, time, false), "     READ.ME  11/30/93  08:41am");
    EXPECT_EQ(FileHeading("AUTOEXEC.BAT", date, time, true), "AUTOEXEC.BAT  11/30/93  08:41");
    const WORD date2001 = static_cast<WORD>((21 << 9) | (5 << 5) | 6);
    EXPECT_EQ(FileHeading("A.TXT", date2001, time, true), "       A.TXT  05/06/01  08:41");
    EXPECT_EQ(ListingHeading(ListName(WHERE_LIST)), "Where ListBox Contents");
}

TEST(PrintLayout, CharactersAndFontsByKind) {
    struct Case {
        int kind;
        int chars;
        bool fixedWhenTextIsNot;
    };
    // Line size 110: the file list and WHEREIS keep their own widths.
    const Case cases[] = {{0, 110, false}, {1, 80, true}, {2, 130, true}, {3, 90, true}, {4, 110, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PrintCharsPerLine(c.kind, 110), c.chars) << c.kind;
        EXPECT_EQ(PrintFixedPitch(c.kind, false), c.fixedWhenTextIsNot) << c.kind;
        EXPECT_TRUE(PrintFixedPitch(c.kind, true)) << c.kind;
    }
    // 4800 usable pixels: 80 heading units of 60; numbered files make room
    // for five more characters.
    EXPECT_EQ(PrintFontSizes(4800, 80, false).HeadingUnit, 60);
    EXPECT_EQ(PrintFontSizes(4800, 80, false).TextWidth, 60);
    EXPECT_EQ(PrintFontSizes(4800, 80, true).TextWidth, 56);
    EXPECT_EQ(PrintFontSizes(4800, 0, false).TextWidth, 0);
}

TEST(PrintLayout, RowsOfAPage) {
    EXPECT_EQ(PrintPageRows(66, true, true).First, 5);
    EXPECT_EQ(PrintPageRows(66, true, true).Last, 61);
    EXPECT_EQ(PrintPageRows(66, false, false).First, 2);
    EXPECT_EQ(PrintPageRows(66, false, false).Last, 64);
}

TEST(PrintLayout, DeviceLine) {
    struct Case {
        const char* line;
        const char* device;
        const char* driver;
        const char* port;
        bool complete;
    };
    const Case cases[] = {
        {"PDF Printer,PDF,LPT1:", "PDF Printer", "PDF", "LPT1:", true},
        {"PDF Printer, PDF  /tmp/out.pdf", "PDF Printer", "PDF", "/tmp/out.pdf", true},
        {"PDF Printer,PDF,FILE:,LPT2:", "PDF Printer", "PDF", "FILE:", true},
        {"PDF Printer,PDF", "PDF Printer", "PDF", "", false},
        {"...", "", "", "", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        const PrinterDevice d = SplitDeviceLine(c.line);
        EXPECT_EQ(d.Device, c.device) << c.line;
        EXPECT_EQ(d.Driver, c.driver) << c.line;
        EXPECT_EQ(d.Port, c.port) << c.line;
        EXPECT_EQ(d.complete(), c.complete) << c.line;
    }
}

TEST(ListExport, LinesAsTheyLeave) {
    struct Case {
        int identity;
        int taken;
        const char* line;
        const char* toClipboard;
        const char* toFile;
    };
    const Case cases[] = {
        {FIND_LIST, 0, " ::: String Target\tFIND:  PATH :::", "::: String Target\tFIND:  PATH :::",
         " ::: String Target\tFIND:  PATH :::"},
        {FIND_LIST, 1, " AUTOEXEC.BAT\t(   3)\tPATH C:\\DOS", "AUTOEXEC.BAT (   3) PATH C:\\DOS",
         " AUTOEXEC.BAT (   3) PATH C:\\DOS"},
        {FIND_LIST, 1, " SHORT", "SHORT", " SHORT"},
        {WHERE_LIST, 0, "\xA0x.txt", "x.txt", "\xA0x.txt"},
        {WHERE_LIST, 2, "\xA0x.txt", "x.txt", " x.txt"},
        {FILES_LIST, 1, " SUB", "SUB", " SUB"},
        {FILES_LIST, 1, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipboardLine(c.identity, c.taken, c.line), c.toClipboard) << c.identity << " " << c.line;
        EXPECT_EQ(ListFileLine(c.identity, c.taken, c.line), c.toFile) << c.identity << " " << c.line;
    }
}

}  // namespace
