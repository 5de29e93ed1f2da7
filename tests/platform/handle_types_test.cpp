// Each kind of handle is a type of its own: passing one where another
// belongs does not compile, while the 16-bit numbers that messages carry
// still convert both ways when the code says so.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/api.h"

namespace {

template <typename From, typename To>
constexpr bool implicitly = std::is_convertible_v<From, To>;
template <typename From, typename To>
constexpr bool byCast = std::is_constructible_v<To, From>;

// No kind passes for another.
static_assert(!implicitly<HWND, HDC> && !implicitly<HDC, HWND>);
static_assert(!implicitly<HWND, HMENU> && !implicitly<HMENU, HWND>);
static_assert(!implicitly<HGLOBAL, HLOCAL> && !implicitly<HLOCAL, HGLOBAL>);
static_assert(!implicitly<HINSTANCE, HWND> && !implicitly<HACCEL, HMENU>);
static_assert(!implicitly<HBRUSH, HPEN> && !implicitly<HFONT, HBRUSH>);
static_assert(!implicitly<HDC, HGDIOBJ>, "a device context is no GDI object");
static_assert(!byCast<HWND, HDC> && !byCast<HGLOBAL, HWND>, "not even by a cast");

// Nor does a number pass for a handle, or a handle for a number.
static_assert(!implicitly<int, HWND> && !implicitly<WORD, HWND> && !implicitly<WPARAM, HMENU>);
static_assert(!implicitly<HWND, WORD> && !implicitly<HWND, WPARAM> && !implicitly<HWND, bool>);

// What the original headers let widen, widens; the way back is a cast.
static_assert(implicitly<HBRUSH, HGDIOBJ> && implicitly<HPEN, HGDIOBJ> && implicitly<HFONT, HGDIOBJ>);
static_assert(!implicitly<HGDIOBJ, HFONT> && byCast<HGDIOBJ, HFONT>);
static_assert(implicitly<HWND, HANDLE> && implicitly<HGLOBAL, HANDLE> && byCast<HANDLE, HGLOBAL>);

// The explicit forms the programs use with message parameters.
static_assert(byCast<WORD, HWND> && byCast<WPARAM, HMENU> && byCast<int, HBRUSH>);
static_assert(byCast<HWND, WORD> && byCast<HWND, WPARAM> && byCast<HDC, LPARAM>);

// Still 16 bits.
static_assert(sizeof(HWND) == sizeof(WORD) && std::is_trivially_copyable_v<HWND>);

}  // namespace

TEST(HandleTypes, TheNumbersInMessagesComeBackAsHandles) {
    const HWND control{0x1234};
    const LPARAM lParam = MAKELPARAM(control, 0x0300);
    EXPECT_EQ((HWND)LOWORD(lParam), control);
    EXPECT_EQ(HIWORD(lParam), 0x0300);
    const WPARAM wParam = (WPARAM)control;
    EXPECT_EQ(wParam, 0x1234u);
    EXPECT_EQ(HWND(wParam), control);

    HWND none = 0;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == 0 && none == nullptr && none != control);
    EXPECT_TRUE(control);
    EXPECT_EQ((HWND)LOWORD(MAKELPARAM(0, 1)), none);
}
