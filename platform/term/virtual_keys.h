// The virtual-key codes the terminal's keys decode to. They carry the values
// the Windows 3.x programs expect in WM_KEYDOWN; letters and digits are their
// upper-case ASCII codes.
#pragma once

namespace platform::term {

enum VirtualKey : unsigned {
    VkBack = 0x08,
    VkTab = 0x09,
    VkReturn = 0x0D,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkPrior = 0x21,  // Page Up
    VkNext = 0x22,   // Page Down
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkF1 = 0x70,
    VkF12 = 0x7B,
};

}  // namespace platform::term
