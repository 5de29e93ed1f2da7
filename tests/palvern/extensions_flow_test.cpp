// The extension editor in a running Palvern: what an install writes into
// WIN.INI [Extensions] and tells the other windows, what Reset and an empty
// path show, and host paths taken as the DOS paths of their files.
#include "prefs/extensions.h"

#include <gtest/gtest.h>

#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::SeenBox;

constexpr const char* kCaption = "Palvern Extension Editor";

// What the spy window heard of WIN.INI changes.
std::vector<std::string> g_iniChanges;

LRESULT SpyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WININICHANGE)
        g_iniChanges.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Extensions : public ::testing::Test {
protected:
    void SetUp() override {
        work = prefix.addDrive('d', "disk");
        TestPrefix::write(run.windows() / "WIN.INI",
                          "[windows]\nload=\n\n[Extensions]\ndoc=WRITE.EXE ^.doc\nraw=VIEW.EXE\n");
        run.settings("[OPTIONS]\nIgnoreDrives=c\n[ITEMS]\nITEM {&File}\n{&About}{}{}{}{ABOUT}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        g_iniChanges.clear();
        run.call([] {
            WNDCLASS wc{};
            wc.lpfnWndProc = SpyProc;
            wc.hInstance = Shell.Instance;
            wc.lpszClassName = "IniSpy";
            RegisterClass(&wc);
            CreateWindow("IniSpy", "spy", WS_POPUP, 0, 0, 8, 16, 0, 0, Shell.Instance, nullptr);
        });
    }

    std::string WinIni() { return TestPrefix::read(run.windows() / "WIN.INI"); }
    bool HasLine(const std::string& line) {
        return ("\n" + WinIni() + "\n").find("\n" + line + "\n") != std::string::npos;
    }

    HWND Open() {
        run.call([] { RunKeyword(Shell.MainWindow, "EXTENSIONS"); });
        HWND dialog = run.harness().findWindow(kCaption);
        EXPECT_TRUE(dialog) << run.harness().text();
        return dialog;
    }
    void Set(HWND dialog, int id, const char* text) {
        run.call([dialog, id, text] { SetDlgItemText(dialog, id, text); });
    }
    void Press(HWND dialog, int id) {
        run.call([dialog, id] {
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED));
        });
    }
    std::string Field(HWND dialog, int id) { return run.harness().windowText(GetDlgItem(dialog, id)); }
    int Boxes(const std::string& caption) {
        int n = 0;
        for (const SeenBox& box : run.script().seen())
            n += box.caption == caption ? 1 : 0;
        return n;
    }

    DrivePrefix prefix;
    fs::path work;
    PalvernRun run{prefix};
};

TEST_F(Extensions, InstallAndContinueWritesEachEntryAndTellsTheWindows) {
    const HWND dialog = Open();
    EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_EXT_EXTENSION));
    Set(dialog, IDC_EXT_EXTENSION, "TXT");
    Set(dialog, IDC_EXT_PATH, "NOTEPAD.EXE  ");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_TRUE(HasLine("TXT=NOTEPAD.EXE ^.TXT")) << WinIni();
    EXPECT_EQ(g_iniChanges, std::vector<std::string>{"Extensions"});
    // The dialog stays open, empty, for the next one; only three
    // characters of the extension are taken.
    ASSERT_TRUE(run.harness().findWindow(kCaption));
    EXPECT_EQ(Field(dialog, IDC_EXT_EXTENSION), "");
    EXPECT_EQ(Field(dialog, IDC_EXT_PATH), "");
    EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_EXT_EXTENSION));
    Set(dialog, IDC_EXT_EXTENSION, ".TXT");
    Set(dialog, IDC_EXT_PATH, "C:\\EDIT\\ED.EXE");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_TRUE(HasLine(".TX=C:\\EDIT\\ED.EXE ^..TX")) << WinIni();
    EXPECT_TRUE(HasLine("TXT=NOTEPAD.EXE ^.TXT")) << WinIni();
    EXPECT_EQ(g_iniChanges.size(), 2u);

    Set(dialog, IDC_EXT_EXTENSION, "doc");
    Set(dialog, IDC_EXT_PATH, "WORD.EXE");
    Press(dialog, IDC_EXT_EXIT);
    EXPECT_FALSE(run.harness().findWindow(kCaption));
    EXPECT_TRUE(HasLine("doc=WORD.EXE ^.doc")) << WinIni();
    EXPECT_FALSE(HasLine("doc=WRITE.EXE ^.doc")) << "replaced in place";
}

TEST_F(Extensions, ResetShowsTheAssociatedProgram) {
    const HWND dialog = Open();
    const struct {
        const char* extension;
        const char* path;
    } cases[] = {
        {"doc", "WRITE.EXE "},  // the value up to its "^"
        {"raw", "VIEW.EXE"},    // a value without "^" shows whole
        {"new", ""},            // no entry empties the field
    };
    for (const auto& c : cases) {
        Set(dialog, IDC_EXT_PATH, "typed");
        Set(dialog, IDC_EXT_EXTENSION, c.extension);
        Press(dialog, IDC_EXT_RESET);
        EXPECT_EQ(Field(dialog, IDC_EXT_PATH), c.path) << c.extension;
        EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_EXT_EXTENSION));
    }
    EXPECT_TRUE(g_iniChanges.empty()) << "Reset writes nothing";
    Press(dialog, IDC_EXT_CANCEL);
    EXPECT_FALSE(run.harness().findWindow(kCaption));
}

TEST_F(Extensions, AnEmptyPathIsLookedUpOnceThenAskedFor) {
    run.script().whenBox("Incomplete...", "OK", 0);
    const HWND dialog = Open();
    Press(dialog, IDC_EXT_CONTINUE);
    ASSERT_EQ(Boxes("Incomplete..."), 1);
    EXPECT_EQ(run.script().seen().back().text, "Requires an extension to be entered.");

    // The first install with no path offers the program already there...
    Set(dialog, IDC_EXT_EXTENSION, "doc");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_EQ(Field(dialog, IDC_EXT_PATH), "WRITE.EXE ");
    EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_EXT_PATH));
    EXPECT_EQ(Boxes("Incomplete..."), 1);
    // ...and installing it as shown writes it back unchanged.
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_TRUE(HasLine("doc=WRITE.EXE ^.doc")) << WinIni();

    // An extension without one: the second try says what is missing.
    Set(dialog, IDC_EXT_EXTENSION, "new");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_EQ(Boxes("Incomplete..."), 1);
    Press(dialog, IDC_EXT_CONTINUE);
    ASSERT_EQ(Boxes("Incomplete..."), 2);
    EXPECT_EQ(run.script().seen().back().text, "Requires an executable path to be entered.");
    EXPECT_EQ(run.harness().focus(), GetDlgItem(dialog, IDC_EXT_PATH));
    // Another extension is looked up afresh.
    Set(dialog, IDC_EXT_EXTENSION, "raw");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_EQ(Boxes("Incomplete..."), 2);
    EXPECT_EQ(Field(dialog, IDC_EXT_PATH), "VIEW.EXE");
    EXPECT_FALSE(HasLine("new=")) << WinIni();
}

TEST_F(Extensions, AHostPathIsStoredAsItsDosPath) {
    TestPrefix::write(work / "tools" / "Viewer Tool", "#!/bin/sh\n");
    TestPrefix::write(prefix.root() / "elsewhere" / "tool", "#!/bin/sh\n");
    run.script().whenBox("Bad Program Path", "OK", 0);
    const HWND dialog = Open();
    Set(dialog, IDC_EXT_EXTENSION, "vw");
    const std::string host = (work / "tools" / "Viewer Tool").string();
    Set(dialog, IDC_EXT_PATH, host.c_str());
    Press(dialog, IDC_EXT_CONTINUE);
    const std::string ini = WinIni();
    const std::size_t at = ini.find("vw=D:\\TOOLS\\");
    ASSERT_NE(at, std::string::npos) << ini;
    const std::string line = ini.substr(at, ini.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - 5), " ^.vw") << line;
    // The stored DOS path leads back to the host file.
    const std::string dos = line.substr(3, line.size() - 3 - 5);
    char name[256] = {};
    ASSERT_EQ(dos_hostname(dos.c_str(), name, sizeof name), 0) << dos;
    EXPECT_STREQ(name, "Viewer Tool");

    // Files outside every drive, and missing ones, are refused.
    for (const fs::path& refused : {prefix.root() / "elsewhere" / "tool", work / "tools" / "missing"}) {
        const std::string typed = refused.string();
        Set(dialog, IDC_EXT_EXTENSION, "bad");
        Set(dialog, IDC_EXT_PATH, typed.c_str());
        Press(dialog, IDC_EXT_CONTINUE);
        ASSERT_FALSE(run.script().seen().empty());
        EXPECT_EQ(run.script().seen().back().caption, "Bad Program Path") << typed;
        EXPECT_NE(run.script().seen().back().text.find(typed), std::string::npos);
        EXPECT_EQ(Field(dialog, IDC_EXT_PATH), typed) << "the typed path stays to be mended";
    }
    EXPECT_FALSE(HasLine("bad=")) << WinIni();
    EXPECT_EQ(g_iniChanges.size(), 1u);

    // A DOS path with forward slashes is no host path.
    Set(dialog, IDC_EXT_EXTENSION, "ed");
    Set(dialog, IDC_EXT_PATH, "c:/edit/ed.exe");
    Press(dialog, IDC_EXT_CONTINUE);
    EXPECT_TRUE(HasLine("ed=c:/edit/ed.exe ^.ed")) << WinIni();
}

}  // namespace
