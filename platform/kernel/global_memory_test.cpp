#include "platform/kernel/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, BlocksLockUnlockResizeAndFree) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, 0);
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
    EXPECT_EQ(GlobalFree(block), 0);
}

TEST(GlobalMemory, BadHandlesAndSizesAreRefused) {
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalSize(0x7FFF), 0u);
    EXPECT_FALSE(GlobalUnlock(0x7FFF));
    EXPECT_EQ(GlobalFree(0x7FFF), 0x7FFF) << "a handle that cannot be freed comes back";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(GlobalFree(block), 0);
    EXPECT_EQ(GlobalLock(block), nullptr) << "freed";
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0) << "more than any heap holds";
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 0x10000), 0) << "a local block is below 64 KB";
}

}  // namespace
