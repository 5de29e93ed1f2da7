#include "platform/dos/ini_text.h"

#include <gtest/gtest.h>

namespace {

TEST(IniText, EditsAreByteExact) {
    // Lines of both ends in one file: a new line takes the file's first end.
    platform::dos::IniText text("[a]\nx=1\r\n[b]\r\n");
    std::string value = "2";
    text.set("b", "y", &value);
    EXPECT_EQ(text.bytes(), "[a]\nx=1\r\n[b]\r\ny=2\n");
    text.set("A", "X", &value);
    EXPECT_EQ(text.bytes(), "[a]\nX=2\r\n[b]\r\ny=2\n");
}

}  // namespace
