// The clipboard end to end: the real PALVERN in a private tmux, whose
// buffers stand for the person's clipboard. FILEINFO's copy of the tagged
// lines reaches `tmux save-buffer`, and text put there with `set-buffer`
// is what ISCLIP reports and FILECLIP writes to a file.
#include "tests/e2e/palvern_session.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

class ClipboardEndToEnd : public PalvernSession {};

TEST_F(ClipboardEndToEnd, TheFileListGoesToTmuxAndTmuxTextComesBack) {
    makeWork({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
    writeSettings("[ITEMS]\n"
                  "ITEM {&Output}\n"
                  "{File list to &clipboard}{}{}{}{FILEINFO}\n"
                  "{Clipboard to fil&e...}{}{}{}{FILECLIP}\n"
                  "{Chec&k clipboard}{}{}{}{ISCLIP}\n"
                  "{E&xit}{}{}{}{EXIT}\n");
    ASSERT_NO_FATAL_FAILURE(start(work()));
    ASSERT_TRUE(tmux().waitForText("Contains:  1 subdirectory and 2 files")) << tmux().capture();

    // Home selects SUB alone, Insert untags it and moves on, Insert tags a.txt.
    tmux().sendKeys({"Home", "IC", "IC"});
    tmux().sendKeys({"M-o", "c"});
    std::string buffer;
    ASSERT_TRUE(pollUntil([&] {
        buffer = tmux().tmux({"save-buffer", "-"}).output;
        return buffer.find("a.txt") != std::string::npos;
    })) << buffer
        << "\n"
        << tmux().capture();
    EXPECT_EQ(buffer.find("b.txt"), std::string::npos) << buffer;
    EXPECT_EQ(buffer.find('\r'), std::string::npos) << "lines end in LF outside";

    // Text the person copied elsewhere.
    tmux().tmux({"set-buffer", "copied on the desktop"});
    tmux().sendKeys({"M-o", "k"});
    ASSERT_TRUE(tmux().waitForText("The clipboard currently contains TEXT")) << tmux().capture();
    tmux().sendKeys({"Enter"});
    ASSERT_TRUE(tmux().waitFor([](const std::string& s) { return s.find("Clipboard Check") == std::string::npos; }))
        << tmux().capture();

    tmux().sendKeys({"M-o", "e"});
    ASSERT_TRUE(tmux().waitForText("Clipboard Save Filename")) << tmux().capture();
    tmux().sendBytes("c:\\work\\saved.txt");
    tmux().sendKeys({"Enter"});
    std::string saved;
    ASSERT_TRUE(pollUntil([&] {
        std::ifstream in(work() / "saved.txt", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return saved.find("copied on the desktop") != std::string::npos;
    })) << saved
        << "\n"
        << tmux().capture();
}

}  // namespace
}  // namespace e2e
