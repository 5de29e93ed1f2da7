// One file operation at a time, as a person meets it: keys typed ahead while
// a SAFE-mode operation runs reach the program in the middle of it, and the
// file command they start is refused with a box naming the operation under
// way, while that operation goes on to its end.
#include "fileops/file_operation_guard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "menus/keywords.h"
#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::KeyEvent;
using platform::ModAlt;
using platform::ModCtrl;
using platform::ModNone;
using platform::ModShift;
using platform::headless::SeenBox;

// A key as the terminal gives it: letters with their character.
KeyEvent Key(unsigned vk, std::uint8_t mods = ModNone) {
    KeyEvent e{vk, 0, mods};
    if (vk >= 'A' && vk <= 'Z')
        e.ch = static_cast<std::uint8_t>(vk - 'A' + 'a');
    else if (vk == VK_RETURN)
        e.ch = '\r';
    return e;
}

std::vector<KeyEvent> Typed(const std::string& text) {
    std::vector<KeyEvent> keys;
    for (char c : text)
        keys.push_back(KeyEvent{0, static_cast<std::uint8_t>(c), ModNone});
    return keys;
}

std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The menu commands of the run, by their mnemonics.
const std::vector<KeyEvent> kDeldir = {Key('F', ModAlt), Key('D')};
const std::vector<KeyEvent> kCopy = {Key('F', ModAlt), Key('C')};
const std::vector<KeyEvent> kTagMove = {Key('F', ModAlt), Key('M')};
const std::vector<KeyEvent> kShred = {Key('F', ModAlt), Key('S')};
// Both DELDIR questions answered Yes by their mnemonic.
const std::vector<KeyEvent> kDeldirYes = kDeldir + std::vector<KeyEvent>{Key('Y'), Key('Y')};

const char* const kDeleting = "A directory tree is being deleted.  Please try again when that delete is done.";
const char* const kCopying = "Another file is being copied.  Please try again when that copy is done.";
const char* const kMoving = "Files are being moved.  Please try again when that move is done.";

class OneFileOperation : public ::testing::Test {
protected:
    void SetUp() override {
        disk = prefix.addDrive('d', "disk");
        work = disk / "work";
        dest = disk / "dest";
        other = prefix.addDrive('e', "other");
        fs::create_directories(work / "tree" / "sub" / "inner");
        fs::create_directories(dest);
        TestPrefix::write(work / "tree" / "ro.dat", "read only");
        chmod((work / "tree" / "ro.dat").c_str(), 0444);
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            TestPrefix::write(work / "tree" / "sub" / name, name);
        TestPrefix::write(work / "tree" / "sub" / "inner" / "deep.bin", std::string(4096, 'd'));
        TestPrefix::write(work / "a.txt", "file a");
        TestPrefix::write(work / "b.txt", "file b");
        // Big enough for many SAFE blocks, each followed by a dispatch.
        big = std::string(300000, '\0');
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i * 13 + i / 509);
        TestPrefix::write(work / "big.dat", big);
    }

    void Start() {
        run.settings("[OPTIONS]\nIgnoreDrives=c\nShareTime=1\n[ITEMS]\nITEM {&File}\n{&Copy}{}{}{}{COPY}\n"
                     "{&Deldir}{}{}{}{DELDIR}\n{Tag &Move}{}{}{}{TMOVE}\n{&Pickup}{}{}{}{PICKUP}\n"
                     "{Deli&ver}{}{}{}{DELIVER}\n{&Shred}{}{}{}{SHRED}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
        // A box nobody expected is answered with its default, so that a
        // command that should have been refused shows up in the record
        // instead of holding the run.
        run.script().setUnexpected(platform::headless::Unexpected::PressDefault);
    }

    // Walks to the line of `name` with the keys; Home selects that line
    // alone.
    void GoTo(const std::string& name) {
        const int line = run.entryIndex(name);
        ASSERT_GE(line, 0) << name;
        run.harness().key(VK_HOME);
        for (int i = 0; i < line; ++i)
            run.harness().key(VK_DOWN);
    }

    // The keys arrive together, as a person types ahead, and the program
    // runs until it is idle again.
    void TypeAhead(const std::vector<KeyEvent>& keys) {
        for (const KeyEvent& key : keys)
            run.harness().queue(key);
        run.harness().runUntilIdle();
    }

    DrivePrefix prefix;
    fs::path disk, work, dest, other;
    std::string big;
    PalvernRun run{prefix};
};

// A second command comes either from keys typed ahead or, as an alarm's
// entry would run, from a timer that falls due in the middle of the first.
struct SecondCommand {
    const char* what;
    const char* line;  // the current line when the first command starts
    bool tagNext;      // the line below it is tagged too
    std::vector<KeyEvent> first;
    std::vector<KeyEvent> secondKeys;
    const char* timerKeyword;  // run from a timer instead of keys, or null
    const char* caption;
    const char* text;
    enum class Work { TreeRemoved, BigDelivered, TaggedMoved } work;  // the first command's, done whole
};

const std::vector<KeyEvent> kDeliverBigToE = {Key('F', ModAlt), Key('P'), Key('E', ModCtrl | ModShift),
                                              Key('F', ModAlt), Key('V')};
const std::vector<KeyEvent> kTagMoveToDest = kTagMove + Typed("D:\\DEST") + std::vector<KeyEvent>{Key(VK_RETURN)};

const std::vector<KeyEvent> kDeleteKey = {Key(VK_DELETE)};
const std::vector<KeyEvent> kNoKeys;

const SecondCommand kSecondCommands[] = {
    {"DeleteKeyDuringTreeRemoval", "TREE", false, kDeldirYes, kDeleteKey, nullptr, "Delete in Progress", kDeleting,
     SecondCommand::Work::TreeRemoved},
    {"DeldirDuringTreeRemoval", "TREE", false, kDeldirYes, kDeldir, nullptr, "Delete in Progress", kDeleting,
     SecondCommand::Work::TreeRemoved},
    {"CopyDuringTreeRemoval", "TREE", false, kDeldirYes, kCopy, nullptr, "Delete in Progress", kDeleting,
     SecondCommand::Work::TreeRemoved},
    {"ShredDuringTreeRemoval", "TREE", false, kDeldirYes, kShred, nullptr, "Delete in Progress", kDeleting,
     SecondCommand::Work::TreeRemoved},
    {"DeldirDuringSafeDelivery", "big.dat", false, kDeliverBigToE, kDeldir, nullptr, "Copy in Progress", kCopying,
     SecondCommand::Work::BigDelivered},
    {"DeleteKeyDuringSafeDelivery", "big.dat", false, kDeliverBigToE, kDeleteKey, nullptr, "Copy in Progress", kCopying,
     SecondCommand::Work::BigDelivered},
    // The move dialog holds the keys while its walk runs; a timer still
    // reaches the program.
    {"TimedTdeleteDuringTaggedMoves", "a.txt", true, kTagMoveToDest, kNoKeys, "TDELETE", "Move in Progress", kMoving,
     SecondCommand::Work::TaggedMoved},
    // The command line is modeless: its DEL, RD and SHRED are file commands too.
    {"CommandLineDelDuringTreeRemoval", "TREE", false, kDeldirYes, kNoKeys, "CMDLINE:del *.txt", "Delete in Progress",
     kDeleting, SecondCommand::Work::TreeRemoved},
    {"CommandLineShredDuringTreeRemoval", "TREE", false, kDeldirYes, kNoKeys, "CMDLINE:shred a.txt",
     "Delete in Progress", kDeleting, SecondCommand::Work::TreeRemoved},
};

// The window whose timer runs the second command once.
const char* g_timerKeyword = nullptr;

LRESULT SecondCommandProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        KillTimer(hwnd, wParam);
        const std::string command = g_timerKeyword;
        if (command.rfind("CMDLINE:", 0) == 0) {
            // A command typed into the command line and sent with its OK
            // button, as a click on it would.
            SendMessage(Shell.MainWindow, WM_SYSCOMMAND, IDM_CMDLINE, 0);
            SetWindowText(GetDlgItem(Shell.CmdLineDialog, IDC_CMDLINE_COMBO), command.substr(8).c_str());
            SendMessage(Shell.CmdLineDialog, WM_COMMAND, IDC_CMDLINE_OK, 0);
        } else {
            RunKeyword(Shell.MainWindow, command.c_str());
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void PrintTo(const SecondCommand& row, std::ostream* out) { *out << row.what; }

class SecondFileCommand : public OneFileOperation, public ::testing::WithParamInterface<SecondCommand> {};

TEST_P(SecondFileCommand, IsRefusedAndTheFirstEndsWhole) {
    const SecondCommand& row = GetParam();
    Start();
    GoTo(row.line);
    if (row.tagNext)
        run.harness().key(VK_DOWN, ModShift);
    run.script().whenBox(row.caption, "OK");
    if (row.timerKeyword) {
        g_timerKeyword = row.timerKeyword;
        run.call([] {
            WNDCLASS wc{};
            wc.lpfnWndProc = SecondCommandProc;
            wc.lpszClassName = "SecondCommand";
            RegisterClass(&wc);
            const HWND timer = CreateWindow("SecondCommand", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
            SetTimer(timer, 1, 500, nullptr);
        });
        // The clock moves past the timer at once, but typed keys come
        // before timers: it falls due inside the first command's work.
        for (const KeyEvent& key : row.first)
            run.harness().queue(key);
        run.harness().advance(std::chrono::milliseconds(500), platform::headless::Harness::Ticks::Jump);
    } else {
        TypeAhead(row.first + row.secondKeys);
    }

    // The refusal is the only box that waited for an answer: no question
    // and no dialog of the second command came up.
    const std::vector<SeenBox>& seen = run.script().seen();
    std::string shown;
    for (const SeenBox& box : seen)
        shown += "\n  " + box.caption + ": " + box.text;
    ASSERT_EQ(seen.size(), 1u) << "boxes:" << shown << "\nscreen:\n" << run.harness().text();
    EXPECT_EQ(seen[0].caption, row.caption);
    EXPECT_EQ(seen[0].text, row.text);
    EXPECT_EQ(seen[0].icon, platform::dialogs::BoxIcon::Exclamation);
    EXPECT_EQ(FileOperationUnderWay(), FileOperation::None);

    const bool treeRemoved = row.work == SecondCommand::Work::TreeRemoved;
    EXPECT_EQ(fs::exists(work / "tree"), !treeRemoved);
    if (!treeRemoved) {
        EXPECT_EQ(TestPrefix::read(work / "tree" / "sub" / "inner" / "deep.bin"), std::string(4096, 'd'));
    }
    if (row.work == SecondCommand::Work::BigDelivered) {
        EXPECT_EQ(TestPrefix::read(other / "big.dat"), big);
    }
    const bool moved = row.work == SecondCommand::Work::TaggedMoved;
    EXPECT_EQ(TestPrefix::read((moved ? dest : work) / "a.txt"), "file a");
    EXPECT_EQ(TestPrefix::read((moved ? dest : work) / "b.txt"), "file b");
    EXPECT_EQ(TestPrefix::read(work / "big.dat"), big);
}

INSTANTIATE_TEST_SUITE_P(Rows, SecondFileCommand, ::testing::ValuesIn(kSecondCommands),
                         [](const ::testing::TestParamInfo<SecondCommand>& info) { return info.param.what; });

}  // namespace
