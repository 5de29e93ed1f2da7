// USER's own state: the window table, classes, the queue, timers, the screen
// and which window shows in each of its cells. Internal to platform/user and
// platform/gdi.
//
// One UserState holds everything of the task. Windows are kept by handle in
// a map; a window's children are listed in z-order (topmost first), and the
// top-level windows likewise. The owner map records, for every cell of the
// screen, the window (and whether its frame or its client area) that shows
// there; it is rebuilt lazily after any change of position, size, order or
// visibility, and the cells whose owner changed are invalidated for their
// new owner. That is how uncovering a window repaints it without any backing
// store.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "platform/user/front_end.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"

namespace platform::user {

// The cell geometry is the screen's (platform/gdi/cell_screen.h).
using platform::floorDiv;
using platform::kCellHeight;
using platform::kCellWidth;

enum class Part : std::uint8_t { None, NonClient, Client };

struct ClassEntry {
    WNDCLASS wc;
    std::string name;
    std::string menuName;
    bool system = false;
    ATOM atom = 0;
};

struct ScrollBar {
    int minPos = 0;
    int maxPos = 100;
    int pos = 0;
    bool shown = true;
};

struct Window {
    HWND handle = 0;
    std::shared_ptr<ClassEntry> cls;
    WindowProc proc = nullptr;
    HINSTANCE instance = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT rect;  // pixels: the parent's client coordinates for a child, the screen's otherwise
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // z-order, topmost first
    int id = 0;
    HMENU menu = 0;
    HMENU systemMenu = 0;
    std::vector<BYTE> extra;
    std::unique_ptr<WindowObject> object;
    std::uint64_t creationOrder = 0;

    bool minimized = false;
    bool maximized = false;
    RECT restoreRect;
    int iconSlot = -1;

    std::optional<RECT> invalid;  // client pixels
    bool eraseNeeded = false;
    bool frameDirty = true;
    bool redraw = true;
    bool destroying = false;
    bool flashed = false;
    std::uint32_t generation = 0;  // changes when the window moves or resizes

    ScrollBar vscroll;
    ScrollBar hscroll;
};

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT period = 0;
    TimerProc proc = nullptr;
    Clock::time_point due;
};

struct CellOwner {
    HWND hwnd = 0;
    Part part = Part::None;
    std::uint32_t generation = 0;
    friend bool operator==(const CellOwner&, const CellOwner&) = default;
};

struct Caret {
    HWND hwnd = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int hideCount = 1;  // created hidden
};

struct UserState {
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // z-order, topmost first
    std::vector<std::shared_ptr<ClassEntry>> classes;
    HWND nextHandle{0x0100};
    std::uint64_t creationCounter = 0;
    ATOM nextAtom = 0xC000;

    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quitPosted = false;
    int quitCode = 0;
    int sendDepth = 0;
    MSG lastMessage;
    // Procedure and message of every failure shown in a box (see
    // procedure_call.h), and whether that box is up.
    std::set<std::pair<const void*, UINT>> reportedProcedureFailures;
    bool showingProcedureFailure = false;

    std::vector<Timer> timers;
    UINT nextTimerId = 1;

    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    std::uint8_t modifiers = ModNone;
    bool leftDown = false;
    bool rightDown = false;
    bool middleDown = false;
    POINT mouse{-1, -1};

    // The screen the programs are given (GetSystemMetrics, placement,
    // maximizing) is the front-end's size; the cells drawn on may reach
    // further, wherever a window stands past its edge (see fitSurface).
    std::optional<CellSize> desktop;
    std::unique_ptr<CellScreen> screen;
    std::vector<CellOwner> ownerMap;
    CellSize mapSize;
    bool mapDirty = true;
    bool desktopDirty = true;
    std::vector<std::pair<int, int>> desktopCells;
    // False only while no window holds an invalid area: set by every
    // invalidation, cleared by a search for a window to paint that finds
    // none anywhere, so that a message retrieval with nothing to paint
    // (a long task's pump) skips the search.
    bool paintMayBeDue = true;

    Caret caret;
    HCURSOR cursor = 0;
    int cursorShowCount = 0;

    bool classesRegistered = false;
    WaitHook waitHook;
};

UserState& state();
// Registers USER with KERNEL and GDI (lower_layers.cpp); the first use of
// the state does it.
void joinLowerLayers();
FrontEnd* frontEnd();
// The cells drawn on: the desktop and every cell of every visible top-level
// window beyond it, so that a front-end can show each of them.
CellScreen& screen();
// The screen as the programs know it: its size in cells.
CellSize desktopSize();
void setDesktopSize(CellSize size);
// Rows and columns a person sees at once: the front-end's view, never more
// than the desktop. Menus fit themselves into it.
CellSize viewSize();
Clock::time_point now();

Window* findWindow(HWND hwnd);
Window* topLevelOf(Window* window);
bool isVisibleOnScreen(const Window& window);  // it and its ancestors are visible
bool isChildWindow(const Window& window);

// Geometry, in screen pixels.
RECT windowScreenRect(const Window& window);
RECT clientScreenRect(const Window& window);
struct FrameMetrics {
    int left = 0;
    int top = 0;     // border or caption row, then the menu rows
    int right = 0;   // border, then the vertical scroll bar
    int bottom = 0;  // border, then the horizontal scroll bar
    int captionHeight = 0;
    int menuRows = 0;
    bool frame = false;
};
FrameMetrics frameMetrics(const Window& window);

// The owner map.
void markMapDirty();
// Grows or shrinks the screen's cells to cover the desktop and every visible
// top-level window; everything is drawn again when the size changes.
void fitSurface();
// Moves a top-level window that lies past the desktop's edge in, as far as
// it fits: a window larger than the desktop keeps its top-left corner on it.
// True when it moved.
bool fitOnDesktop(Window& window);
void ensureOwnerMap();
CellOwner ownerAt(int col, int row);

// Painting.
// Whether the invalidated part gets WM_ERASEBKGND before its WM_PAINT.
enum class Erase { No, Yes };
void invalidateClient(Window& window, const RECT* rect, Erase erase);
void invalidateFrame(Window& window);
void flushFrames();  // draws dirty frames and desktop cells
Window* nextWindowToPaint(HWND filter);
void drawFrame(Window& window);
void drawDesktopCell(int col, int row);
void presentScreen();
// presentScreen, unless a frame was shown a moment ago: for what a program
// draws while it works, as the next frame will show it.
void presentScreenPaced();
// Whether presentScreenPaced would present now.
bool frameDue();
// The cell where the caret shows, if it shows.
std::optional<std::pair<int, int>> caretCell();

// Activation and focus.
void activateWindow(HWND hwnd, WORD how);
// The terminal's focus report: a focus-in activates the active window again.
void terminalFocusChanged(bool gained);
void moveToTop(Window& window);

// Messages.
LRESULT sendMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
// The queue's one retrieval routine, behind GetMessage, PeekMessage and the
// layer's own loops (menus).
// Remove::No leaves the message in the queue (PM_NOREMOVE); Block::No
// returns false at once when nothing matches, as PeekMessage does.
enum class Remove { No, Yes };
enum class Block { No, Yes };
bool fetchMessage(MSG* out, HWND filter, UINT low, UINT high, Remove remove, Block block);
// The hit-test code of a screen point in a window's frame.
WPARAM hitTest(Window& window, POINT screenPx);
void resetQueue();
void resetMenus();
void resetClipboard();
void resetCursors();

// Menus.
int menuBarRows(const Window& window, int widthCells);
void drawMenuBar(Window& window);
bool menuBarHitTest(Window& window, POINT screenPx, int* itemIndex);
// OpenPopup::Yes drops the start item's menu down at once (a click, Alt+key);
// No only selects the item in the bar (F10, Alt alone).
enum class OpenPopup { No, Yes };
void trackMenuBar(Window& window, int startItem, OpenPopup openPopup, std::optional<POINT> clickPx);
void trackSystemMenu(Window& window);
HMENU createStandardSystemMenu(const Window& window);
void destroyMenuTree(HMENU menu);
bool translateMenuChar(Window& window, char ch);
// While a menu is open: its pop-ups with the bar's item, and the highlighted
// entry, for a view that follows the person's work.
struct MenuFocus {
    platform::CellRect window;
    platform::CellRect entry;
};
std::optional<MenuFocus> menuFocusArea();

// Icons of minimized windows.
RECT iconRect(int slot);
// Where a maximized top-level window stands: the part of the screen the
// terminal shows, or the size and place its WM_GETMINMAXINFO answer gives.
RECT maximizedRect(Window& window);
int freeIconSlot();

void registerMenuClass();
std::size_t menuCount();

// Cursors and icons.
std::string cursorMarker();
std::string iconLabel(HICON icon);
std::size_t cursorCount();

// Instances and classes.
ClassEntry* findClass(LPCSTR name, HINSTANCE instance);
void ensureSystemClasses();

// The internal class of pop-up menus.
extern const char* const kMenuClassName;

}  // namespace platform::user
