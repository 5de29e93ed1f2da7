// The PDF driver through the GDI calls a program makes: documents printed to
// a file port and read back with the PDF tools, the fonts' measures against
// what lands on the page, the abort procedure and the driver as a module.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/api.h"
#include "platform/kernel/display_text.h"
#include "platform/printer/pdf_driver.h"
#include "platform/printer/printer_test_support.h"
#include "tests/support/test_prefix.h"

namespace {

using namespace platform::printer::testing;

class PdfDriverTest : public PrinterTest {
protected:
    PdfDriverTest() : PrinterTest("printer", "Letter") {}

    std::filesystem::path hostFile(const char* name) const { return m_prefix.driveC() / name; }
};

HFONT courier(int height, int width = 0) {
    return CreateFont(height, width, 0, 0, FW_DONTCARE, 0, 0, 0, OEM_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FIXED_PITCH | FF_MODERN, "Courier");
}

HFONT helv(int height) {
    return CreateFont(height, 0, 0, 0, 800, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

int textWidth(HDC dc, const char* text) { return LOWORD(GetTextExtent(dc, text, static_cast<int>(strlen(text)))); }

BOOL out(HDC dc, int x, int y, const char* text) { return TextOut(dc, x, y, text, static_cast<int>(strlen(text))); }

TEST_F(PdfDriverTest, PrintsPagesToAFilePortAtTheDriversResolution) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\LISTING.PDF", nullptr);
    ASSERT_TRUE(dc);
    // Letter at 300 dpi.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);

    HFONT heading = helv(60), text = courier(50);
    ASSERT_GT(Escape(dc, STARTDOC, 8, "PV Print", nullptr), 0);
    SelectObject(dc, heading);
    out(dc, 300, 150, "Heading");
    SelectObject(dc, text);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    int line = tm.tmHeight + tm.tmExternalLeading;
    out(dc, 150, 10 * line, "first line");
    out(dc, 150, 11 * line, "second line");
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    out(dc, 1200, 600, "Overleaf");
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    // Nothing is there before the document ends.
    EXPECT_FALSE(std::filesystem::exists(hostFile("listing.pdf")));
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(heading);
    DeleteObject(text);

    std::filesystem::path pdf = hostFile("listing.pdf");
    ASSERT_EQ(pdfPages(pdf), 2);
    std::string pages = pdfText(pdf);
    std::string first = pages.substr(0, pages.find('\f'));
    EXPECT_NE(first.find("Heading"), std::string::npos) << pages;
    EXPECT_NE(first.find("first line\n"), std::string::npos) << pages;
    EXPECT_NE(first.find("second line"), std::string::npos) << pages;
    EXPECT_EQ(first.find("Overleaf"), std::string::npos) << pages;

    // Device pixels are 72/300 of a point; a word's box starts where its
    // cell did (the cell's top is above the glyphs' tops).
    for (const PdfWord& word : pdfWords(pdf)) {
        if (word.text == "Overleaf") {
            EXPECT_EQ(word.page, 2);
            EXPECT_NEAR(word.xMin, 1200 * 72.0 / 300, 2.0);
            EXPECT_NEAR(word.yMin, 600 * 72.0 / 300, 4.0);
        }
        if (word.text == "second") {
            EXPECT_EQ(word.page, 1);
            EXPECT_NEAR(word.xMin, 150 * 72.0 / 300, 2.0);
            EXPECT_NEAR(word.yMin, 11 * line * 72.0 / 300, 4.0);
        }
    }
}

TEST_F(PdfDriverTest, TextExtentsAgreeWithTheMetricsAndThePage) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\WIDTHS.PDF", nullptr);
    ASSERT_TRUE(dc);
    HFONT fixed = courier(56, 28), proportional = helv(56);
    TEXTMETRIC tm;

    SelectObject(dc, fixed);
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a fixed-pitch font has the pitch bit clear";
    EXPECT_EQ(tm.tmAveCharWidth, 28) << "the width asked for is the average width got";
    EXPECT_EQ(tm.tmHeight, 56);
    EXPECT_EQ(tm.tmCharSet, OEM_CHARSET);
    EXPECT_EQ(textWidth(dc, "iiii"), textWidth(dc, "WWWW"));
    EXPECT_EQ(textWidth(dc, "0123456789"), 10 * tm.tmAveCharWidth);
    EXPECT_EQ(HIWORD(GetTextExtent(dc, "x", 1)), tm.tmHeight);

    SelectObject(dc, proportional);
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_GE(tm.tmWeight, FW_BOLD);
    EXPECT_LT(textWidth(dc, "iiii"), textWidth(dc, "WWWW"));
    EXPECT_EQ(textWidth(dc, "WWii"), textWidth(dc, "WW") + textWidth(dc, "ii"));

    // Text placed at the measured end of other text joins it on the page:
    // the extents are the advances TextOut places characters by.
    ASSERT_GT(Escape(dc, STARTDOC, 6, "widths", nullptr), 0);
    for (HFONT font : {fixed, proportional}) {
        SelectObject(dc, font);
        int y = font == fixed ? 300 : 600;
        out(dc, 300, y, "Wide");
        out(dc, 300 + textWidth(dc, "Wide"), y, "Join");
        // Right-aligned text ends where the extent says it does.
        out(dc, 2250 - textWidth(dc, "Edge"), y, "Edge");
    }
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    DeleteObject(fixed);
    DeleteObject(proportional);

    int joined = 0, edges = 0;
    for (const PdfWord& word : pdfWords(hostFile("widths.pdf"))) {
        joined += word.text == "WideJoin";
        if (word.text == "Edge") {
            ++edges;
            EXPECT_NEAR(word.xMax, 2250 * 72.0 / 300, 1.5);
        }
    }
    EXPECT_EQ(joined, 2);
    EXPECT_EQ(edges, 2);
}

TEST_F(PdfDriverTest, CodePagesOfTheFontDecideTheCharacters) {
    struct Case {
        BYTE charSet;
        const char* bytes;
        const char* shown;
    } cases[] = {
        {OEM_CHARSET,
         "gr\x81n \x9c"
         "5",
         "grün £5"},
        {OEM_CHARSET, "\xc9\xcd\xbb", "╔═╗"},
        {ANSI_CHARSET,
         "gr\xfcn \xa3"
         "5",
         "grün £5"},
        {ANSI_CHARSET, "\x93quoted\x94 \x80", "“quoted” €"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HDC dc = CreateDC("PDF", "PDF Printer", "C:\\CHARS.PDF", nullptr);
        HFONT font = CreateFont(50, 0, 0, 0, 0, 0, 0, 0, c.charSet, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier");
        ASSERT_GT(Escape(dc, STARTDOC, 5, "chars", nullptr), 0);
        SelectObject(dc, font);
        out(dc, 300, 300, c.bytes);
        ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
        DeleteDC(dc);
        DeleteObject(font);
        EXPECT_NE(pdfText(hostFile("chars.pdf")).find(c.shown), std::string::npos) << pdfText(hostFile("chars.pdf"));
    }
}

TEST_F(PdfDriverTest, InTheUtf8CodePageTextIsItsCharactersAndFixedPitchGoesByCells) {
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    struct Case {
        BYTE charSet;
        const char* bytes;
        const char* shown;
        int cells;  // in a fixed-pitch font
    } cases[] = {
        {ANSI_CHARSET, "J\xc3\xbcrgen", "Jürgen", 6},
        {ANSI_CHARSET, "\xce\xb1\xce\xb2\xce\xb3 \xd0\x96\xd0\xb8\xd0\xb2", "αβγ Жив", 7},
        {ANSI_CHARSET, "Cafe\xcc\x81", "Cafe\xcc\x81", 4},
        {ANSI_CHARSET, "bad\xff!", "bad\\xFF!", 8},
        // OEM text stays code page 437, as on the screen.
        {OEM_CHARSET, "gr\x81n", "grün", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HDC dc = CreateDC("PDF", "PDF Printer", "C:\\UTF8.PDF", nullptr);
        HFONT font = CreateFont(50, 0, 0, 0, 0, 0, 0, 0, c.charSet, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier");
        ASSERT_GT(Escape(dc, STARTDOC, 4, "utf8", nullptr), 0);
        SelectObject(dc, font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(textWidth(dc, c.bytes), c.cells * tm.tmAveCharWidth);
        out(dc, 300, 300, c.bytes);
        ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
        DeleteDC(dc);
        DeleteObject(font);
        EXPECT_NE(pdfText(hostFile("utf8.pdf")).find(c.shown), std::string::npos) << pdfText(hostFile("utf8.pdf"));
    }
}

TEST_F(PdfDriverTest, AWideCharacterTakesTwoCellsWhetherOrNotAFontHasIt) {
    platform::kernel::ScopedAnsiCodePage utf8(platform::kernel::AnsiCodePage::Utf8);
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\WIDE.PDF", nullptr);
    HFONT font = courier(50);
    HFONT ansi = CreateFont(50, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier");
    SelectObject(dc, ansi);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    const char* cjk = "\xe6\x97\xa5\xe6\x9c\xac";  // two wide characters
    EXPECT_EQ(textWidth(dc, cjk), 4 * tm.tmAveCharWidth);
    ASSERT_GT(Escape(dc, STARTDOC, 4, "wide", nullptr), 0);
    out(dc, 300, 300, "[");
    out(dc, 300 + textWidth(dc, "["), 300, cjk);
    out(dc, 300 + textWidth(dc, "[") + textWidth(dc, cjk), 300, "]");
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    DeleteObject(font);
    DeleteObject(ansi);
    // Without a face that has them, the characters print as the missing
    // glyph's box: never as the bytes in another code page.
    std::string text = pdfText(hostFile("wide.pdf"));
    EXPECT_EQ(text.find("\xc3"), std::string::npos) << text;
    EXPECT_EQ(text.find("æ"), std::string::npos) << text;
    EXPECT_NE(text.find("["), std::string::npos) << text;
}

TEST_F(PdfDriverTest, AnyFontRequestGivesAFontToMeasureWith) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\ODD.PDF", nullptr);
    struct Case {
        int height, width;
        const char* face;
    } cases[] = {
        {INT_MIN, INT_MIN, "Courier"},
        {INT_MAX, INT_MAX, "NULL"},
        {0, -5, ""},
        {-40, 0, "No Such Face At All Anywhere On Any Machine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.width) + " " + c.face);
        HFONT font = CreateFont(c.height, c.width, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
        SelectObject(dc, font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
        DeleteObject(font);
    }
    DeleteDC(dc);
}

int g_abortCalls = 0;
BOOL stopAtOnce(HDC, int) {
    ++g_abortCalls;
    return FALSE;
}

TEST_F(PdfDriverTest, AnAbortProcedureSayingNoEndsTheJobAfterThePage) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\ABORTED.PDF", nullptr);
    g_abortCalls = 0;
    ASSERT_GT(Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&stopAtOnce), nullptr), 0);
    ASSERT_GT(Escape(dc, STARTDOC, 7, "aborted", nullptr), 0);
    out(dc, 300, 300, "page one");
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
    EXPECT_EQ(g_abortCalls, 1);
    EXPECT_FALSE(out(dc, 300, 300, "page two"));
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    EXPECT_EQ(pdfPages(hostFile("aborted.pdf")), 1);
    std::string text = pdfText(hostFile("aborted.pdf"));
    EXPECT_NE(text.find("page one"), std::string::npos);
    EXPECT_EQ(text.find("page two"), std::string::npos);
}

TEST_F(PdfDriverTest, AnEmptyDocumentIsOneBlankPageAndAnAbortedOneIsNothing) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\FEED.PDF", nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 8, "FORMFEED", nullptr), 0);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    EXPECT_EQ(pdfPages(hostFile("feed.pdf")), 1);

    DOCINFO info;
    info.lpszDocName = "thrown away";
    info.lpszOutput = "C:\\GONE.PDF";
    ASSERT_GT(StartDoc(dc, &info), 0);
    out(dc, 300, 300, "never");
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR) << "no document is open any more";
    DeleteDC(dc);
    EXPECT_FALSE(std::filesystem::exists(hostFile("gone.pdf")));
}

TEST_F(PdfDriverTest, TheEscapesFollowTheDocumentsCourse) {
    HDC dc = CreateDC("PDF", "PDF Printer", "C:\\NODIR\\OUT.PDF", nullptr);
    ASSERT_TRUE(dc);
    int query = STARTDOC, unknown = 4711;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), nullptr), 1);
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof unknown, reinterpret_cast<LPCSTR>(&unknown), nullptr), 0);
    EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), SP_ERROR) << "no document yet";
    EXPECT_EQ(Escape(dc, STARTDOC, 3, "out", nullptr), SP_ERROR) << "a file in a directory that is not there";
    DeleteDC(dc);

    HDC device = CreateDC("PDF", "PDF Printer", "XYZ:", nullptr);
    EXPECT_EQ(Escape(device, STARTDOC, 3, "out", nullptr), SP_ERROR) << "a port that is no file and no printer";
    EXPECT_NE(SP_ERROR & SP_NOTREPORTED, 0) << "the program reports the failures itself";
    DeleteDC(device);
}

TEST_F(PdfDriverTest, TheDriverIsAModuleAndAMissingOneIsNone) {
    EXPECT_LT(LoadLibrary("NOSUCH").value(), 32);
    EXPECT_FALSE(CreateDC("NOSUCH", "Printer", "LPT1:", nullptr));
    EXPECT_FALSE(CreateDC("PDF", "", "LPT1:", nullptr)) << "a device line without a device";
    EXPECT_FALSE(GetModuleHandle("PDF")) << "not loaded yet";

    HDC dc = CreateDC("PDF", "PDF Printer", "LPT1:", nullptr);
    ASSERT_TRUE(dc);
    HMODULE held = GetModuleHandle("PDF");
    EXPECT_TRUE(held) << "a printer context holds its driver";
    HINSTANCE module = LoadLibrary("PDF.DRV");
    EXPECT_EQ(module, held);
    EXPECT_NE(GetProcAddress(module, "DEVICEMODE"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "NOSUCH"), nullptr);
    DeleteDC(dc);
    FreeLibrary(module);
    EXPECT_FALSE(GetModuleHandle("PDF"));
}

}  // namespace
