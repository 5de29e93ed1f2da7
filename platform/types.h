// The basic types of the layer's Windows 3.x-style API.
//
// Programs on the layer are written the way 16-bit Windows programs were:
// handles are 16-bit numbers, WM_COMMAND packs a control handle and a
// notification code into the two words of lParam, and messages pass text as
// pointers in lParam. lParam and the results of SendMessage are therefore as
// wide as a pointer here, while everything the programs pack into words keeps
// its 16-bit width. The constants are written out by us, with the values the
// 16-bit programs expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Every handle is a 16-bit number; 0 is no handle. Each kind of handle is
// a type of its own, so that a device context passed where a window belongs
// does not compile. A handle is made from its number and gives it back only
// when asked (`(HWND)LOWORD(lParam)`, `(WPARAM)hwnd`), since messages carry
// handles as plain words. 0 (the literal) and nullptr are the null handle of
// every kind, and a handle tests as true when it is not null.
//
// A few kinds widen without a cast, as the original headers let them: every
// handle is a HANDLE, and brushes, pens and fonts are GDI objects. The way
// back (SelectObject's result as an HFONT) is a cast.
namespace platform::handles {

struct Any;
struct Window;
struct Instance;
struct Menu;
struct DeviceContext;
struct GdiObject;
struct Brush;
struct Pen;
struct Font;
struct Icon;
struct Accelerators;
struct Global;
struct Local;

// Whether a handle of kind From is also one of kind To.
template <typename From, typename To>
inline constexpr bool widens = std::is_same_v<To, Any>;
template <>
inline constexpr bool widens<Brush, GdiObject> = true;
template <>
inline constexpr bool widens<Pen, GdiObject> = true;
template <>
inline constexpr bool widens<Font, GdiObject> = true;

template <typename Kind>
class Handle {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) : m_value(0) {}
    template <typename Number>
    requires std::is_integral_v<Number>
    explicit constexpr Handle(Number value) : m_value(static_cast<WORD>(value)) {}
    template <typename Other>
    requires widens<Other, Kind>
    constexpr Handle(Handle<Other> other) : m_value(other.value()) {}
    template <typename Other>
    requires widens<Kind, Other>
    explicit constexpr Handle(Handle<Other> other) : m_value(other.value()) {}

    constexpr WORD value() const { return m_value; }
    template <typename Number>
    requires std::is_integral_v<Number>
    explicit constexpr operator Number() const { return static_cast<Number>(m_value); }

    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;

private:
    WORD m_value = 0;
};

}  // namespace platform::handles

using HANDLE = platform::handles::Handle<platform::handles::Any>;
using HWND = platform::handles::Handle<platform::handles::Window>;
using HINSTANCE = platform::handles::Handle<platform::handles::Instance>;
using HMODULE = HINSTANCE;
using HMENU = platform::handles::Handle<platform::handles::Menu>;
using HDC = platform::handles::Handle<platform::handles::DeviceContext>;
using HGDIOBJ = platform::handles::Handle<platform::handles::GdiObject>;
using HBRUSH = platform::handles::Handle<platform::handles::Brush>;
using HPEN = platform::handles::Handle<platform::handles::Pen>;
using HFONT = platform::handles::Handle<platform::handles::Font>;
using HICON = platform::handles::Handle<platform::handles::Icon>;
using HCURSOR = HICON;
using HACCEL = platform::handles::Handle<platform::handles::Accelerators>;
using HGLOBAL = platform::handles::Handle<platform::handles::Global>;
using HLOCAL = platform::handles::Handle<platform::handles::Local>;

template <typename Kind>
struct std::hash<platform::handles::Handle<Kind>> {
    std::size_t operator()(platform::handles::Handle<Kind> handle) const noexcept { return handle.value(); }
};

using ATOM = WORD;
using COLORREF = DWORD;

constexpr WORD LOWORD(LPARAM l) { return static_cast<WORD>(static_cast<std::uintptr_t>(l) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM l) { return static_cast<WORD>((static_cast<std::uintptr_t>(l) >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>(w >> 8); }
constexpr LONG MAKELONG(WORD low, WORD high) {
    return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
// WM_COMMAND and its kin carry a control's handle in the low word.
template <typename Kind>
constexpr LPARAM MAKELPARAM(platform::handles::Handle<Kind> low, WORD high) {
    return MAKELPARAM(low.value(), high);
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
    int x = 0;
    int y = 0;
};

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Procedure types. The programs name their own procedures WNDPROC, INSTPROC
// and so on, so the types carry other names.
using WindowProc = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DialogProc = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TimerProc = void (*)(HWND, UINT, UINT, DWORD);

// The program's entry point, called by the layer's main().
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
