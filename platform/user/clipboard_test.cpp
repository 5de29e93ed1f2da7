// The clipboard's rules: blocks pass to it, the two text formats are offered
// from each other, and calls out of order are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/user/user.h"
#include "platform/user/window_support.h"

namespace {

HGLOBAL textBlock(const char* text) {
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(std::strlen(text) + 1));
    std::strcpy(static_cast<char*>(GlobalLock(block)), text);
    GlobalUnlock(block);
    return block;
}

std::string read(HANDLE data) {
    HGLOBAL block(data);
    auto* p = static_cast<const char*>(GlobalLock(block));
    std::string text = p ? p : "";
    GlobalUnlock(block);
    return text;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { platform::resetWindowSystem(); }
    void TearDown() override { platform::resetWindowSystem(); }
};

TEST_F(Clipboard, TextIsOfferedInBothCodePages) {
    struct Case {
        UINT setAs;
        const char* text;
        UINT askFor;
        const char* expected;
    };
    const Case cases[] = {
        {CF_TEXT, "caf\xE9 \xBD", CF_TEXT, "caf\xE9 \xBD"},
        {CF_TEXT, "caf\xE9 \xBD", CF_OEMTEXT, "caf\x82 \xAB"},
        {CF_OEMTEXT, "\x82t\x82", CF_TEXT, "\xE9t\xE9"},
        {CF_OEMTEXT, "\xC4\xB3", CF_TEXT, "-|"},  // box drawing has no ANSI form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(c.setAs, textBlock(c.text));
        CloseClipboard();
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
        ASSERT_TRUE(OpenClipboard(0));
        EXPECT_EQ(read(GetClipboardData(c.askFor)), c.expected);
        CloseClipboard();
    }
}

TEST_F(Clipboard, CallsOutOfOrderAreRefused) {
    EXPECT_FALSE(EmptyClipboard()) << "not open";
    EXPECT_FALSE(SetClipboardData(CF_TEXT, textBlock("x")));
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(OpenClipboard(0)) << "already open";
    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "empty";
    HGLOBAL first = textBlock("first");
    SetClipboardData(CF_TEXT, first);
    SetClipboardData(CF_TEXT, textBlock("second"));
    EXPECT_EQ(GlobalSize(first), 0u) << "the replaced block was the clipboard's to free";
    EXPECT_EQ(read(GetClipboardData(CF_TEXT)), "second");
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
}

}  // namespace
