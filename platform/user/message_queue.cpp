// The task's message queue: posted messages, input from the front-end,
// WM_QUIT, painting and timers, in that order of priority; SendMessage;
// key translation and accelerators; the key state.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/user/procedure_call.h"
#include "platform/user/resources.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

// PostMessage refuses once this many messages wait in posted. The quit flag and the character
// TranslateMessage adds do not pass that check.
constexpr std::size_t kQueueLimit = 4096;
// SetTimer checks this only when it adds an entry, so a timer already in the list can be restarted
// while the list is full.
constexpr std::size_t kTimerLimit = 32;

// Queue data kept outside state(), so resetQueue has to clear it separately. The accelerator
// tables are only pointed to here; clearing the map frees none of them.
struct QueueExtra {
    std::deque<MSG> inputReady;  // input already turned into messages, targets fixed
    std::map<HACCEL, const AcceleratorTable*> accelerators;
    WORD nextAccel = 0x0100;
};

QueueExtra& extra() {
    static QueueExtra e;
    return e;
}

// The cast keeps the low 32 bits of the millisecond count, so the value wraps to 0 after about
// 49.7 days. Compare two ticks by their difference, as WaitForTick does, not by size.
DWORD tickNow() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    return static_cast<DWORD>(ms);
}

// A null filter takes messages for all windows, while a set one also shuts out messages posted
// with hwnd 0. Low and high both 0 mean no range; otherwise both ends are included.
bool matches(const MSG& m, HWND filter, UINT low, UINT high) {
    if (filter && m.hwnd != filter)
        return false;
    if (low == 0 && high == 0)
        return true;
    return m.message >= low && m.message <= high;
}

// Time and mouse position are those of this call. For input that means the moment convert runs,
// not the moment the front-end reported the event.
MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tickNow();
    m.pt = state().mouse;
    return m;
}

bool inputBlocked(Window* w) {
    if (!w)
        return true;
    // Walks from the window up through its parents and stops after the first window that is not a
    // child. A control inside a disabled dialog is therefore blocked although its own style is
    // enabled.
    for (Window* p = w; p; p = isChildWindow(*p) ? findWindow(p->parent) : nullptr)
        if (p->style & WS_DISABLED)
            return true;
    return false;
}

void handleResize(CellSize size) {
    auto& s = state();
    setDesktopSize(size);
    s.desktopDirty = true;
    for (auto& [h, w] : s.windows) {
        w->frameDirty = true;
        invalidateClient(*w, nullptr, Erase::Yes);
    }
    // Windows keep their positions; those that were maximized follow the
    // screen and learn their new size.
    std::vector<HWND> maximized;
    // Handles are collected before any WM_SIZE goes out, because a window procedure may create or
    // destroy windows and so change s.windows during the loop.
    for (auto& [h, w] : s.windows)
        if (w->maximized && !isChildWindow(*w))
            maximized.push_back(h);
    for (HWND h : maximized)
        if (Window* w = findWindow(h)) {
            RECT screen = maximizedRect(*w);
            // The window is looked up again so that the writes below go to one that still exists
            // after maximizedRect; if it is gone, the next handle is taken.
            if (!(w = findWindow(h)))
                continue;
            w->rect = screen;
            ++w->generation;
            markMapDirty();
            RECT c = clientScreenRect(*w);
            sendMessage(*w, WM_SIZE, SIZE_MAXIMIZED,
                        MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
        }
}

// Builds the key flags for client mouse messages from the current state. As convert updates the
// buttons first, WM_LBUTTONDOWN carries MK_LBUTTON and WM_LBUTTONUP does not.
WPARAM mouseKeys() {
    auto& s = state();
    WPARAM k = 0;
    if (s.leftDown)
        k |= MK_LBUTTON;
    if (s.rightDown)
        k |= MK_RBUTTON;
    if (s.middleDown)
        k |= MK_MBUTTON;
    if (s.modifiers & ModShift)
        k |= MK_SHIFT;
    if (s.modifiers & ModCtrl)
        k |= MK_CONTROL;
    return k;
}

// Turns one input event into messages at the end of inputReady.
void convert(const InputEvent& event) {
    auto& s = state();
    auto& ready = extra().inputReady;
    // Resize and focus events act at once and add nothing to inputReady, so the loop in
    // fetchMessage goes straight on to the next event.
    if (auto* resize = std::get_if<ResizeEvent>(&event)) {
        handleResize(resize->size);
        return;
    }
    if (auto* focus = std::get_if<FocusEvent>(&event)) {
        terminalFocusChanged(focus->gained);
        return;
    }
    if (auto* key = std::get_if<KeyEvent>(&event)) {
        s.modifiers = key->mods;
        bool alt = key->mods & ModAlt;
        HWND target = s.focus;
        // With Alt held, for F10, or when no window has the focus, the key goes out as a system
        // key. In the last case the active window receives it.
        bool sys = alt || key->vk == VK_F10;
        if (!target) {
            target = s.active;
            sys = true;
        }
        Window* w = findWindow(target);
        if (!w || inputBlocked(w)) {
            // An event that carries neither key nor character, such as a bare change of modifiers,
            // is dropped without a beep.
            if (key->vk || key->ch)
                frontEnd()->beep();
            return;
        }
        // A character past one byte (UTF-8) comes as WM_CHAR alone, in wParam.
        const LPARAM typed = key->ch <= 0xFF ? static_cast<LPARAM>(key->ch) : 0;
        // The low word is a repeat count of 1 and bits 16 to 23 hold the typed character, where
        // characterOf finds it again. For 'A' (0x41) without Alt this gives 0x00410001.
        LPARAM base = 1 | (typed << 16) | (alt ? KF_ALTDOWN_BIT : 0);
        // An event with a character but no key code becomes a character message directly and needs
        // no TranslateMessage.
        if (key->vk == 0) {
            if (alt && key->ch > 0xFF) {
                frontEnd()->beep();  // no menu mnemonic is a character past one byte
                return;
            }
            if (key->ch)
                ready.push_back(makeMsg(target, alt ? WM_SYSCHAR : WM_CHAR, key->ch, base));
            return;
        }
        ready.push_back(makeMsg(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, key->vk, base));
        // One key event yields both the press and the release. The added bits mark the key as
        // previously down and now going up; fetchMessage may still redirect this message if the
        // focus moves in between.
        ready.push_back(makeMsg(target, sys ? WM_SYSKEYUP : WM_KEYUP, key->vk, base | 0x40000000 | KF_UP_BIT));
        return;
    }
    const auto& mouse = std::get<MouseEvent>(event);
    s.modifiers = mouse.mods;
    // Cells become pixels at the centre of the cell: with a cell 8 wide, column 3 would give 3 * 8
    // + 4 = 28.
    POINT pt{mouse.col * kCellWidth + kCellWidth / 2, mouse.row * kCellHeight + kCellHeight / 2};
    s.mouse = pt;
    bool press = mouse.action == MouseAction::Press || mouse.action == MouseAction::DoubleClick;
    bool release = mouse.action == MouseAction::Release;
    // The button state changes before any target is sought, so a release over no window or over a
    // disabled one still clears the button.
    if (press || release) {
        bool down = press;
        switch (mouse.button) {
        case MouseButton::Left: s.leftDown = down; break;
        case MouseButton::Right: s.rightDown = down; break;
        case MouseButton::Middle: s.middleDown = down; break;
        default: break;
        }
    }
    // A captured mouse skips the search by position: the capturing window gets the event as client
    // input wherever the pointer is.
    HWND target = s.capture;
    Part part = Part::Client;
    if (!target) {
        CellOwner owner = ownerAt(mouse.col, mouse.row);
        target = owner.hwnd;
        part = owner.part;
        // A child that answers HTTRANSPARENT to the hit test (a static
        // control) passes the mouse on to its parent.
        for (Window* child = findWindow(target); child && part == Part::Client && isChildWindow(*child);
             child = findWindow(target)) {
            LRESULT hit =
                SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
            if (hit != static_cast<LRESULT>(HTTRANSPARENT))
                break;
            target = child->parent;
        }
    }
    Window* w = findWindow(target);
    if (!w)
        return;
    if (inputBlocked(w)) {
        if (press)
            frontEnd()->beep();
        return;
    }
    if (mouse.action == MouseAction::WheelUp || mouse.action == MouseAction::WheelDown) {
        // The wheel scrolls the nearest window with a vertical scroll bar, starting at the one
        // under the mouse and going up through its parents. Each notch becomes three line steps;
        // without such a window it is dropped.
        for (Window* p = w; p; p = isChildWindow(*p) ? findWindow(p->parent) : nullptr)
            if (p->style & WS_VSCROLL) {
                WORD code = mouse.action == MouseAction::WheelUp ? SB_LINEUP : SB_LINEDOWN;
                for (int i = 0; i < 3; ++i)
                    ready.push_back(makeMsg(p->handle, WM_VSCROLL, code, 0));
                break;
            }
        return;
    }
    if (press) {
        Window* top = topLevelOf(w);
        if (top && top->handle != s.active && !(top->style & WS_DISABLED)) {
            // Activation comes before the click is queued, so the program sees its window active
            // first. It can run window procedures that destroy the target, hence the new lookup.
            activateWindow(top->handle, WA_CLICKACTIVE);
            if (!(w = findWindow(target)))
                return;
        }
    }
    bool dbl = mouse.action == MouseAction::DoubleClick;
    // Non-client messages carry the hit-test code in wParam and screen coordinates in lParam,
    // unlike the client messages below. A combination with no message here, such as the middle
    // button, leaves msg at 0 and is dropped.
    if (part == Part::NonClient && !s.capture) {
        WPARAM hit = hitTest(*w, pt);
        LPARAM lp = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
        UINT msg = 0;
        if (mouse.button == MouseButton::Left)
            msg = dbl ? WM_NCLBUTTONDBLCLK : press ? WM_NCLBUTTONDOWN : release ? WM_NCLBUTTONUP : 0;
        else if (mouse.button == MouseButton::Right)
            msg = press ? WM_NCRBUTTONDOWN : release ? WM_NCRBUTTONUP : 0;
        if (mouse.action == MouseAction::Move)
            msg = WM_NCMOUSEMOVE;
        if (msg)
            ready.push_back(makeMsg(target, msg, hit, lp));
        return;
    }
    RECT c = clientScreenRect(*w);
    // The point is the centre of its cell. Where the window shows on that cell
    // but covers only part of it, the point moves into the window, so that a
    // click on any cell a control shows lands inside the control.
    if (c.right > c.left && c.bottom > c.top && ownerAt(mouse.col, mouse.row).hwnd == target) {
        // Right and bottom lie outside the rectangle, hence the minus 1. If a control spans x from
        // 30 to 100 and the cell centre is 28, the point becomes 30 and the client x is 0.
        pt.x = std::clamp(pt.x, static_cast<int>(c.left), static_cast<int>(c.right) - 1);
        pt.y = std::clamp(pt.y, static_cast<int>(c.top), static_cast<int>(c.bottom) - 1);
    }
    // With the mouse captured the point can lie left of or above the client area. The cast to WORD
    // keeps the low 16 bits, so -3 is stored as 0xFFFD and the receiver must read it as signed.
    LPARAM lp = MAKELPARAM(static_cast<WORD>(pt.x - c.left), static_cast<WORD>(pt.y - c.top));
    // A window whose class lacks CS_DBLCLKS gets the second press of a double click as an ordinary
    // button-down, so no click is lost.
    bool wantsDbl = w->cls && (w->cls->wc.style & CS_DBLCLKS);
    UINT msg = 0;
    switch (mouse.action) {
    case MouseAction::Move: msg = WM_MOUSEMOVE; break;
    case MouseAction::Press:
    case MouseAction::DoubleClick:
        if (mouse.button == MouseButton::Left)
            msg = dbl && wantsDbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (mouse.button == MouseButton::Right)
            msg = dbl && wantsDbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (mouse.button == MouseButton::Middle)
            msg = WM_MBUTTONDOWN;
        break;
    case MouseAction::Release:
        if (mouse.button == MouseButton::Left)
            msg = WM_LBUTTONUP;
        else if (mouse.button == MouseButton::Right)
            msg = WM_RBUTTONUP;
        else if (mouse.button == MouseButton::Middle)
            msg = WM_MBUTTONUP;
        break;
    default: break;
    }
    if (msg)
        ready.push_back(makeMsg(target, msg, mouseKeys(), lp));
}

void pollInput() {
    auto& s = state();
    FrontEnd* fe = frontEnd();
    // Take what has arrived without waiting.
    for (int i = 0; i < 64; ++i) {
        auto event = fe->waitInput(now());
        if (!event)
            break;
        s.input.push_back(*event);
    }
}

// Picks the timer that has been due longest, so one with a short period cannot starve the others.
// On equal times the one earlier in the list wins.
const Timer* dueTimer(HWND filter) {
    auto& s = state();
    const Timer* best = nullptr;
    Clock::time_point t = now();
    for (auto& timer : s.timers) {
        if (filter && timer.hwnd != filter)
            continue;
        if (timer.due <= t && (!best || timer.due < best->due))
            best = &timer;
    }
    return best;
}

// The next time a timer this retrieval can return falls due; a timer it
// cannot return must not wake it, or the wait would turn into a spin.
std::optional<Clock::time_point> nextDeadline(HWND filter, UINT low, UINT high) {
    std::optional<Clock::time_point> best;
    // If the range shuts out WM_TIMER, no timer can satisfy this retrieval and the deadline stays
    // empty.
    if (!(low == 0 && high == 0) && !(WM_TIMER >= low && WM_TIMER <= high))
        return best;
    for (auto& timer : state().timers)
        if ((!filter || timer.hwnd == filter) && (!best || timer.due < *best))
            best = timer.due;
    return best;
}

}  // namespace

// Each pass tries the sources in priority order and returns at the first match; only when all are
// empty does it give up or wait. It returns false only for Block::No. With Remove::No the message,
// quit flag or timer stays as it was, so the next call finds it again.
bool fetchMessage(MSG* out, HWND filter, UINT low, UINT high, Remove remove, Block block) {
    auto& s = state();
    auto& ready = extra().inputReady;
    bool null = currentFrontEnd() == nullptr;
    // A wait that has just ended with nothing (each tick of a timer) leaves
    // nothing for a look without waiting to find at once.
    bool waitFoundNothing = false;
    for (;;) {
        ensureOwnerMap();
        flushFrames();
        // Posted messages that do not match are skipped and keep their place, unlike input further
        // down, where the front message holds back the rest.
        for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
            if (!matches(*it, filter, low, high))
                continue;
            *out = *it;
            if (remove == Remove::Yes)
                s.posted.erase(it);
            s.lastMessage = *out;
            return true;
        }
        // The quit request is a flag, not a queue entry, so it comes up only after the matching
        // posted messages have been taken. A call limited to one window does not see it.
        if (s.quitPosted && !filter && (low == 0 && high == 0 ? true : (WM_QUIT >= low && WM_QUIT <= high))) {
            *out = makeMsg(0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
            if (remove == Remove::Yes)
                s.quitPosted = false;
            s.lastMessage = *out;
            return true;
        }
        // Reading the flag also clears it, so only the one pass after an empty wait skips the
        // poll.
        if (!std::exchange(waitFoundNothing, false))
            pollInput();
        // Events are converted only while no finished message is waiting. The program thus handles
        // one event before the next is converted, and that one sees the focus, capture and active
        // window the program has set by then.
        while (ready.empty() && !s.input.empty()) {
            InputEvent event = s.input.front();
            s.input.pop_front();
            convert(event);
        }
        if (!ready.empty()) {
            // Input stays in order: a message the filter does not take holds
            // back the input behind it.
            MSG& front = ready.front();
            if (front.message == WM_KEYUP || front.message == WM_SYSKEYUP) {
                // A key comes up where the focus is now: the press may have
                // moved it (opened a dialog, say).
                HWND now = s.focus ? s.focus : s.active;
                if (now != front.hwnd && now) {
                    bool sys = (front.lParam & KF_ALTDOWN_BIT) || !s.focus || front.wParam == VK_F10;
                    front.hwnd = now;
                    front.message = sys ? WM_SYSKEYUP : WM_KEYUP;
                }
            }
            MSG m = front;
            // The target may have been destroyed after its message was made. Such input is
            // discarded even when only peeking, since it would block everything behind it.
            if (!IsWindow(m.hwnd)) {
                ready.pop_front();
                continue;
            }
            if (matches(m, filter, low, high)) {
                *out = m;
                if (remove == Remove::Yes)
                    ready.pop_front();
                s.lastMessage = *out;
                return true;
            }
        }
        // Converting input can activate, resize or run window code, so the owner map and the
        // frames are brought up to date again before a window is chosen for painting.
        ensureOwnerMap();
        flushFrames();
        if (low == 0 && high == 0 ? true : (WM_PAINT >= low && WM_PAINT <= high)) {
            // WM_PAINT is made on demand and nothing is taken off a queue, so Remove makes no
            // difference. It comes back until the window's invalid area is cleared, which
            // DispatchMessage does at the latest.
            if (Window* w = nextWindowToPaint(filter)) {
                *out = makeMsg(w->handle, WM_PAINT, 0, 0);
                s.lastMessage = *out;
                return true;
            }
        }
        if (low == 0 && high == 0 ? true : (WM_TIMER >= low && WM_TIMER <= high)) {
            if (const Timer* t = dueTimer(filter)) {
                *out = makeMsg(t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
                if (remove == Remove::Yes) {
                    for (auto& timer : s.timers)
                        if (&timer == t)
                            timer.due = now() + std::chrono::milliseconds(timer.period);
                }
                s.lastMessage = *out;
                return true;
            }
        }
        if (block == Block::No) {
            // A program that polls (a long operation that lets messages
            // through between its steps) never waits; what got painted, and
            // a caret that moved, is shown when it finds nothing more to do.
            if (screen().anyChanged() || caretCell() != screen().caret())
                presentScreenPaced();
            return false;
        }
        if (null) {
            // Without a front-end no input can ever come: a loop that waits
            // for it ends instead of hanging.
            *out = makeMsg(0, WM_QUIT, 0, 0);
            return true;
        }
        if (s.waitHook)
            s.waitHook();
        // The hook may have posted a message or a quit, so the sources are tried again before the
        // wait.
        if (!s.posted.empty() || s.quitPosted || !s.input.empty())
            continue;
        presentScreen();
        auto event = frontEnd()->waitInput(nextDeadline(filter, low, high));
        if (event)
            s.input.push_back(*event);
        waitFoundNothing = !event;
    }
}

// Handle and procedure are copied first because the procedure may destroy its own window; the
// reference must not be used after the call.
LRESULT sendMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = window.handle;
    WindowProc proc = window.proc;
    if (!proc)
        return 0;
    auto& s = state();
    ++s.sendDepth;
    LRESULT r = callWindowProcedure(proc, h, message, wParam, lParam);
    --s.sendDepth;
    return r;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = state();
    if (s.posted.size() >= kQueueLimit)
        return FALSE;
    if (hwnd == HWND_BROADCAST) {
        // Posting runs no window procedure, so the live list can be walked directly. SendMessage
        // has to copy it.
        for (HWND h : s.topLevel)
            s.posted.push_back(makeMsg(h, message, wParam, lParam));
        return TRUE;
    }
    // A null hwnd is accepted. Such a message can be retrieved only without a window filter, and
    // DispatchMessage finds no window for it.
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    s.posted.push_back(makeMsg(hwnd, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        // Any procedure called here may create or destroy top-level windows, so the loop runs over
        // a copy and looks up each handle just before sending. Menu windows are left out, and a
        // broadcast returns 0 whatever the windows answer.
        std::vector<HWND> all = state().topLevel;
        for (HWND h : all)
            if (Window* w = findWindow(h); w && w->cls && w->cls->name != kMenuClassName)
                sendMessage(*w, message, wParam, lParam);
        return 0;
    }
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    return sendMessage(*w, message, wParam, lParam);
}

// Nothing is queued, so this works with a full queue, and a second call before the quit is
// retrieved replaces the exit code.
void PostQuitMessage(int exitCode) {
    auto& s = state();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG local;
    MSG* out = msg ? msg : &local;
    fetchMessage(out, hwnd, filterMin, filterMax, Remove::Yes, Block::Yes);
    // The test looks at the message itself, so a WM_QUIT sent through PostMessage ends the
    // caller's loop as well.
    return out->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MSG local;
    MSG* out = msg ? msg : &local;
    return fetchMessage(out, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) ? Remove::Yes : Remove::No,
                        Block::No)
               ? TRUE
               : FALSE;
}

// Returns once something could be retrieved and leaves it in place for the next GetMessage or
// PeekMessage.
void WaitMessage() {
    MSG m;
    fetchMessage(&m, 0, 0, 0, Remove::No, Block::Yes);
}

namespace {

// The character a key types, from what the front-end reported or, for a key
// message a program made itself, from the key and the modifiers.
std::uint8_t characterOf(const MSG& msg) {
    auto fromFrontEnd = static_cast<std::uint8_t>((static_cast<std::uintptr_t>(msg.lParam) >> 16) & 0xFF);
    std::uint8_t mods = state().modifiers;
    auto vk = static_cast<unsigned>(msg.wParam);
    // Ctrl with a letter gives a control code whatever the front-end reported: Ctrl+C is 'C' - 'A'
    // + 1 = 3. With Alt held too, the reported character is used instead.
    if ((mods & ModCtrl) && !(mods & ModAlt) && vk >= 'A' && vk <= 'Z')
        return static_cast<std::uint8_t>(vk - 'A' + 1);
    if (fromFrontEnd)
        return fromFrontEnd;
    if (mods & ModCtrl)
        return 0;
    switch (vk) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    case VK_SPACE: return ' ';
    default: break;
    }
    // Letter key codes equal the capital ASCII letters, so Shift returns the code itself and
    // otherwise it is moved to lower case: 'B' becomes 'b'.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<std::uint8_t>((mods & ModShift) ? vk : vk - 'A' + 'a');
    // Shifted digits give no character, because the sign they type depends on the keyboard layout.
    if (vk >= '0' && vk <= '9' && !(mods & ModShift))
        return static_cast<std::uint8_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<std::uint8_t>('0' + (vk - VK_NUMPAD0));
    return 0;
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    std::uint8_t ch = characterOf(*msg);
    if (!ch)
        return FALSE;
    bool sys = msg->message == WM_SYSKEYDOWN;
    MSG m = *msg;
    m.message = sys ? WM_SYSCHAR : WM_CHAR;
    m.wParam = ch;
    // The character goes to the front of posted, which fetchMessage searches before input. It
    // therefore arrives ahead of older posted messages and of the key-up still waiting in
    // inputReady.
    state().posted.push_front(m);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    // fetchMessage puts the timer's procedure in lParam. If there is one it is called directly,
    // even with no window; otherwise WM_TIMER goes to the window procedure like any other message.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TimerProc>(msg->lParam);
        callTimerProcedure(proc, msg->hwnd, static_cast<UINT>(msg->wParam), tickNow());
        return 0;
    }
    Window* w = findWindow(msg->hwnd);
    if (!w)
        return 0;
    HWND h = w->handle;
    LRESULT r = sendMessage(*w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that answers WM_PAINT without BeginPaint would be asked
        // again for ever; its window counts as painted.
        if (Window* again = findWindow(h)) {
            again->invalid.reset();
            again->eraseNeeded = false;
        }
    }
    return r;
}

BOOL InSendMessage() { return state().sendDepth > 0 ? TRUE : FALSE; }

DWORD GetMessageTime() { return state().lastMessage.time; }

LONG GetMessagePos() {
    POINT p = state().mouse;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR tableName) {
    const ResourceTable* table = instanceResources(instance);
    if (!table)
        return 0;
    const AcceleratorTable* accel = table->findAccelerators(tableName);
    if (!accel)
        return 0;
    auto& e = extra();
    // Loading the same table twice returns the first handle, so repeated calls do not fill the
    // map.
    for (auto& [h, t] : e.accelerators)
        if (t == accel)
            return h;
    HACCEL h(e.nextAccel++);
    e.accelerators[h] = accel;
    return h;
}

int TranslateAccelerator(HWND hwnd, HACCEL accelerators, const MSG* msg) {
    if (!msg || !IsWindow(hwnd))
        return 0;
    auto& e = extra();
    auto it = e.accelerators.find(accelerators);
    if (it == e.accelerators.end())
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg)
        return 0;
    std::uint8_t mods = state().modifiers;
    bool alt = (msg->lParam & KF_ALTDOWN_BIT) != 0 || (mods & ModAlt);
    for (const Accelerator& a : it->second->entries) {
        bool virt = a.flags & FVIRTKEY;
        // Virtual-key entries are compared with key-down messages and the others with character
        // messages, so one key press cannot match the same entry at both stages.
        if (virt != keyDown)
            continue;
        if (virt) {
            if (a.key != msg->wParam)
                continue;
            // Shift and Ctrl must match exactly: an entry for Ctrl+S does not fire on
            // Ctrl+Shift+S. Character entries skip this test, as the character already reflects
            // those keys; Alt is compared for both kinds.
            if (((a.flags & FSHIFT) != 0) != ((mods & ModShift) != 0))
                continue;
            if (((a.flags & FCONTROL) != 0) != ((mods & ModCtrl) != 0))
                continue;
        } else if (a.key != msg->wParam) {
            continue;
        }
        if (((a.flags & FALT) != 0) != alt)
            continue;
        // A minimized window gets no command, and 0 tells the caller to go on handling the key as
        // usual.
        if (IsIconic(hwnd))
            return 0;
        SendMessage(hwnd, WM_COMMAND, a.command, 0);
        return 1;
    }
    return 0;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TimerProc proc) {
    auto& s = state();
    if (hwnd && !IsWindow(hwnd))
        return 0;
    // An interval of 0 becomes 1 ms; otherwise the timer would be due again the moment it was
    // collected.
    UINT period = std::max<UINT>(1, elapseMs);
    if (hwnd) {
        // Setting a timer with the same window and id restarts it in place with the new period and
        // procedure, so no duplicate arises.
        for (auto& t : s.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.proc = proc;
                t.due = now() + std::chrono::milliseconds(period);
                return id ? id : 1;
            }
    } else {
        do
            id = s.nextTimerId++;
        // Without a window the caller's id is ignored and a fresh one is drawn. The loop skips 0,
        // which means failure, and ids still in use once the counter has wrapped.
        while (id == 0 || std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) {
                   return t.hwnd == 0 && t.id == id;
               }));
    }
    if (s.timers.size() >= kTimerLimit)
        return 0;
    s.timers.push_back({hwnd, id, period, proc, now() + std::chrono::milliseconds(period)});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& s = state();
    // Window and id must both match. WM_TIMER is made only at retrieval, so erasing the entry
    // leaves no tick from fetchMessage waiting in a queue.
    auto it =
        std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end())
        return FALSE;
    s.timers.erase(it);
    return TRUE;
}

DWORD GetTickCount() { return tickNow(); }

DWORD GetCurrentTime() { return tickNow(); }

void WaitForTick(DWORD tick) {
    auto& s = state();
    // Without a front-end nobody sees what the wait is for.
    if (!currentFrontEnd())
        return;
    for (;;) {
        // The signed difference stays right across the wrap of the tick: waiting for 5 at
        // 0xFFFFFFFB gives 10. Zero or less means the tick has been reached.
        const auto wanted = static_cast<LONG>(tick - tickNow());
        if (wanted <= 0 || s.quitPosted)
            return;
        presentScreen();
        // Input that arrives during the wait is stored for a later fetchMessage, and the loop then
        // waits only for the time that is left. No messages are dispatched here.
        if (auto event = frontEnd()->waitInput(now() + std::chrono::milliseconds(wanted)))
            s.input.push_back(*event);
    }
}

// The state is that of the last input event converted, not of the keyboard at this instant. Keys
// not listed here read as up.
int GetKeyState(int virtualKey) {
    auto& s = state();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT: down = s.modifiers & ModShift; break;
    case VK_CONTROL: down = s.modifiers & ModCtrl; break;
    case VK_MENU: down = s.modifiers & ModAlt; break;
    case VK_LBUTTON: down = s.leftDown; break;
    case VK_RBUTTON: down = s.rightDown; break;
    case VK_MBUTTON: down = s.middleDown; break;
    default: break;
    }
    // The cast makes the result -32768, so both a test for a negative value and one of the 0x8000
    // bit work.
    return down ? static_cast<short>(0x8000) : 0;
}

int GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

namespace platform::user {

// Handles start again from 0x0100, so one kept from before the reset may later name a different
// table. Posted messages and timers live in state() and are not touched here.
void resetQueue() {
    auto& e = extra();
    e.inputReady.clear();
    e.accelerators.clear();
    e.nextAccel = 0x0100;
}

}  // namespace platform::user

namespace platform {

// The focus event is only queued; terminalFocusChanged runs when fetchMessage next converts input,
// behind events that arrived earlier.
void foregroundProgramEnded() { user::state().input.push_back(FocusEvent{true}); }

}  // namespace platform
