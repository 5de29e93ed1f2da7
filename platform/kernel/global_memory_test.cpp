#include "platform/kernel/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, BlocksLockUnlockResizeAndFree) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* p = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0\0\0", 10), 0) << "GMEM_ZEROINIT";
    std::strcpy(p, "hello");
    EXPECT_EQ(GlobalFlags(block) & 0xFF, 1u);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalReAlloc(block, 100, GMEM_ZEROINIT), block);
    EXPECT_EQ(GlobalSize(block), 100u);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "hello");
    GlobalUnlock(block);
    EXPECT_FALSE(GlobalFree(block));
}

TEST(GlobalMemory, BadHandlesAndSizesAreRefused) {
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalSize(HGLOBAL(0x7FFF)), 0u);
    EXPECT_FALSE(GlobalUnlock(HGLOBAL(0x7FFF)));
    EXPECT_EQ(GlobalFree(HGLOBAL(0x7FFF)), HGLOBAL(0x7FFF)) << "a handle that cannot be freed comes back";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_FALSE(GlobalFree(block));
    EXPECT_EQ(GlobalLock(block), nullptr) << "freed";
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu)) << "more than any heap holds";
    EXPECT_FALSE(LocalAlloc(LMEM_MOVEABLE, 0x10000)) << "a local block is below 64 KB";
}

}  // namespace
