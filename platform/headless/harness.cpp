#include "platform/headless/harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/display_text.h"
#include "platform/printer/pdf_driver.h"
#include "platform/text_case.h"
#include "platform/user/code_pages.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_support.h"

namespace platform::headless {

namespace {

// A fixed start for the test clock, well away from zero, so that tick counts
// are the same in every run.
const Clock::time_point kClockStart = Clock::time_point{} + std::chrono::hours(24);

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(CellSize size) : m_size(size), m_presented(size) {}

void HeadlessFrontEnd::present(CellScreen& screen) {
    if (m_presented.size() != screen.size())
        m_presented.resize(screen.size());
    CellSize size = screen.size();
    for (int row = 0; row < size.rows; ++row)
        for (int col = 0; col < size.cols; ++col)
            m_presented.set(col, row, screen.at(col, row));
    m_presented.setCaret(screen.caret());
    m_presented.setFocusArea(screen.focusWindow(), screen.focusControl());
    screen.clearChanged();
}

std::optional<InputEvent> HeadlessFrontEnd::waitInput(std::optional<Clock::time_point> deadline) {
    return m_harness ? m_harness->programWait(deadline) : std::nullopt;
}

Clock::time_point HeadlessFrontEnd::now() const {
    if (!m_harness)
        return kClockStart;
    std::lock_guard lock(m_harness->m_mutex);
    return m_harness->m_clock;
}

void HeadlessFrontEnd::beep() { ++m_beeps; }

Harness::Harness(CellSize size) : m_frontEnd(size), m_hostClock(m_frontEnd), m_clock(kClockStart) {
    m_frontEnd.m_harness = this;
    m_previous = currentFrontEnd();
    resetWindowSystem();
    setCurrentFrontEnd(&m_frontEnd);
    dos::set_host_clock(&m_hostClock);
    printer::installPrinterDrivers();
}

Harness::~Harness() {
    if (m_threaded && !m_finished)
        stop();
    if (m_thread.joinable())
        m_thread.join();
    resetWindowSystem();
    setCurrentFrontEnd(m_previous);
    dos::set_host_clock(nullptr);
}

namespace {

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

timespec FromNanoseconds(long long ns) {
    timespec t{};
    t.tv_sec = static_cast<std::time_t>(ns / 1000000000LL);
    t.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return t;
}

}  // namespace

void TestHostClock::pin(const timespec& wall) {
    m_pinnedWall = wall;
    m_pinnedAt = m_testClock.now();
}

timespec TestHostClock::now() const {
    if (m_pinnedWall) {
        const auto moved = std::chrono::duration_cast<std::chrono::nanoseconds>(m_testClock.now() - m_pinnedAt);
        return FromNanoseconds(Nanoseconds(*m_pinnedWall) + moved.count());
    }
    const timespec machine = dos::machine_clock().now();
    const long long ns = machine.tv_sec * 1000000000LL + machine.tv_nsec + m_offsetNs;
    timespec t{};
    t.tv_sec = static_cast<std::time_t>(ns / 1000000000LL);
    t.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return t;
}

int TestHostClock::set(const timespec& when) {
    if (!m_maySet)
        return EPERM;
    if (m_pinnedWall) {
        pin(when);
        m_lastSet = when;
        return 0;
    }
    const timespec machine = dos::machine_clock().now();
    m_offsetNs = (when.tv_sec - machine.tv_sec) * 1000000000LL + (when.tv_nsec - machine.tv_nsec);
    m_lastSet = when;
    return 0;
}

void Harness::hang(const char* what) const {
    std::fprintf(stderr,
                 "headless harness: the program did not become idle within %lld ms of real time (%s); "
                 "screen:\n",
                 static_cast<long long>(m_guard.count()), what);
    for (const std::string& r : rows())
        std::fprintf(stderr, "|%s|\n", r.c_str());
    std::fflush(stderr);
    std::abort();
}

// Called on the program's thread (or, without a program, on the test thread)
// each time USER waits for input.
std::optional<InputEvent> Harness::programWait(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_calls.empty()) {
            auto f = std::move(m_calls.front());
            m_calls.pop_front();
            lock.unlock();
            f();
            return std::nullopt;
        }
        if (m_quitRequested && m_threaded) {
            lock.unlock();
            PostQuitMessage(0);
            return std::nullopt;
        }
        if (!m_input.empty()) {
            InputEvent e = m_input.front();
            m_input.pop_front();
            m_directWaitSince.reset();
            return e;
        }
        if (deadline && *deadline <= m_clock)
            return std::nullopt;
        if (!m_threaded) {
            // A wait on the test thread: nothing else can send input. Let the
            // loop look at its queue again (the wait hook may have answered),
            // and fail when that goes on past the guard.
            auto realNow = std::chrono::steady_clock::now();
            if (!m_directWaitSince)
                m_directWaitSince = realNow;
            if (realNow - *m_directWaitSince > m_guard) {
                lock.unlock();
                hang("a loop on the test thread waits for input that no test sends");
            }
            lock.unlock();
            std::this_thread::yield();
            return std::nullopt;
        }
        m_waitDeadline = deadline;
        m_turn = Turn::Test;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_turn == Turn::Program; });
    }
}

void Harness::giveTurnAndWait(const char* what) {
    std::unique_lock lock(m_mutex);
    if (m_finished)
        return;
    m_turn = Turn::Program;
    m_cv.notify_all();
    if (!m_cv.wait_for(lock, m_guard, [&] { return m_turn == Turn::Test; })) {
        lock.unlock();
        hang(what);
    }
}

void Harness::pumpOnTestThread() {
    for (int rounds = 0; rounds < 100000; ++rounds) {
        {
            std::unique_lock lock(m_mutex);
            while (!m_calls.empty()) {
                auto f = std::move(m_calls.front());
                m_calls.pop_front();
                lock.unlock();
                f();
                lock.lock();
            }
        }
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            user::presentScreen();
            return;
        }
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    hang("the queue never ran empty");
}

void Harness::start(WinMainFunction winMain, const ResourceTable& resources, std::string commandLine, int show,
                    std::string moduleName, HINSTANCE previous) {
    if (m_threaded)
        return;
    m_threaded = true;
    m_turn = Turn::Test;
    m_thread = std::thread([this, winMain, &resources, commandLine = std::move(commandLine), show,
                            moduleName = std::move(moduleName), previous]() mutable {
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_turn == Turn::Program; });
        }
        int code = runProgram(winMain, resources, moduleName, previous, std::move(commandLine), show);
        std::lock_guard lock(m_mutex);
        m_exitCode = code;
        m_finished = true;
        m_turn = Turn::Test;
        m_cv.notify_all();
    });
    giveTurnAndWait("starting the program");
}

bool Harness::programRunning() const {
    std::lock_guard lock(m_mutex);
    return m_threaded && !m_finished;
}

std::optional<int> Harness::exitCode() const {
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}

void Harness::stop() {
    if (!m_threaded)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quitRequested = true;
    }
    for (int i = 0; i < 1000 && programRunning(); ++i)
        giveTurnAndWait("ending the program");
    if (programRunning())
        hang("the program does not end when asked to quit");
    if (m_thread.joinable())
        m_thread.join();
}

void Harness::runUntilIdle() {
    if (m_threaded)
        giveTurnAndWait("running until idle");
    else
        pumpOnTestThread();
}

void Harness::advance(std::chrono::milliseconds by, Ticks ticks) {
    Clock::time_point target;
    {
        std::lock_guard lock(m_mutex);
        target = m_clock + by;
        if (ticks == Ticks::Jump)
            m_clock = target;
    }
    runUntilIdle();
    for (int steps = 0; ticks == Ticks::EachDue && steps < 1000000; ++steps) {
        std::optional<Clock::time_point> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_threaded)
                next = m_waitDeadline;
        }
        if (!m_threaded) {
            // Without a program the timers are USER's own to look at.
            for (auto& t : user::state().timers)
                if (!next || t.due < *next)
                    next = t.due;
        }
        {
            std::lock_guard lock(m_mutex);
            if (!next || *next > target || *next <= m_clock) {
                m_clock = target;
                break;
            }
            m_clock = *next;
        }
        runUntilIdle();
    }
    runUntilIdle();
}

void Harness::call(std::function<void()> f) {
    if (!m_threaded || !programRunning()) {
        f();
        runUntilIdle();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(f));
    }
    runUntilIdle();
}

void Harness::queue(InputEvent event) {
    std::lock_guard lock(m_mutex);
    m_input.push_back(event);
}

KeyEvent Harness::keyEventFor(unsigned vk, std::uint8_t mods) const {
    KeyEvent e{vk, 0, mods};
    bool ctrl = mods & ModCtrl;
    if (vk >= 'A' && vk <= 'Z' && !ctrl)
        e.ch = static_cast<std::uint8_t>((mods & ModShift) ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !ctrl && !(mods & ModShift))
        e.ch = static_cast<std::uint8_t>(vk);
    else if (vk == VK_SPACE && !ctrl)
        e.ch = ' ';
    else if (vk == VK_RETURN)
        e.ch = '\r';
    else if (vk == VK_ESCAPE)
        e.ch = 0x1B;
    else if (vk == VK_TAB && !ctrl)
        e.ch = '\t';
    else if (vk == VK_BACK)
        e.ch = 0x08;
    return e;
}

void Harness::key(unsigned vk, std::uint8_t mods) {
    queue(keyEventFor(vk, mods));
    runUntilIdle();
}

void Harness::type(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // In UTF-8 a character past ASCII comes whole, as the terminal's does.
        const user::Utf8Step step = user::decodeUtf8(text, at);
        if (kernel::utf8Text() && step.codePoint && *step.codePoint >= 0x80) {
            queue(KeyEvent{0, *step.codePoint, ModNone});
            at += step.length;
            continue;
        }
        auto ch = static_cast<std::uint8_t>(text[at++]);
        KeyEvent e{0, ch, ModNone};
        if (ch >= 'a' && ch <= 'z')
            e.vk = ch - 'a' + 'A';
        else if (ch >= 'A' && ch <= 'Z') {
            e.vk = ch;
            e.mods = ModShift;
        } else if ((ch >= '0' && ch <= '9') || ch == ' ')
            e.vk = ch;
        queue(e);
    }
    runUntilIdle();
}

void Harness::press(int col, int row, MouseButton button, std::uint8_t mods) {
    queue(MouseEvent{MouseAction::Press, button, col, row, mods});
    runUntilIdle();
}

void Harness::release(int col, int row, MouseButton button, std::uint8_t mods) {
    queue(MouseEvent{MouseAction::Release, button, col, row, mods});
    runUntilIdle();
}

void Harness::click(int col, int row, MouseButton button, std::uint8_t mods) {
    queue(MouseEvent{MouseAction::Press, button, col, row, mods});
    queue(MouseEvent{MouseAction::Release, button, col, row, mods});
    runUntilIdle();
}

void Harness::doubleClick(int col, int row, MouseButton button, std::uint8_t mods) {
    queue(MouseEvent{MouseAction::Press, button, col, row, mods});
    queue(MouseEvent{MouseAction::Release, button, col, row, mods});
    queue(MouseEvent{MouseAction::DoubleClick, button, col, row, mods});
    queue(MouseEvent{MouseAction::Release, button, col, row, mods});
    runUntilIdle();
}

void Harness::move(int col, int row, std::uint8_t mods) {
    queue(MouseEvent{MouseAction::Move, MouseButton::None, col, row, mods});
    runUntilIdle();
}

void Harness::wheel(int col, int row, bool up) {
    queue(MouseEvent{up ? MouseAction::WheelUp : MouseAction::WheelDown, MouseButton::None, col, row, ModNone});
    runUntilIdle();
}

void Harness::terminalFocus(bool gained) {
    queue(FocusEvent{gained});
    runUntilIdle();
}

void Harness::resize(CellSize size) {
    m_frontEnd.m_size = size;
    queue(ResizeEvent{size});
    runUntilIdle();
}

std::string Harness::row(int r) const {
    const CellScreen& s = m_frontEnd.presented();
    std::string out;
    if (r < 0 || r >= s.size().rows)
        return out;
    if (!kernel::utf8Text()) {
        for (int col = 0; col < s.size().cols; ++col)
            out += static_cast<char>(s.at(col, r).ch);
        return out;
    }
    // UTF-8: a wide character once for its two cells, a lone half as a blank.
    for (int col = 0; col < s.size().cols; ++col) {
        const Cell& cell = s.at(col, r);
        const bool whole = cell.span == CellSpan::Single
                           || (cell.span == CellSpan::WideLeft && s.at(col + 1, r).span == CellSpan::WideRight
                               && col + 1 < s.size().cols);
        if (cell.span == CellSpan::WideRight && col > 0 && s.at(col - 1, r).span == CellSpan::WideLeft)
            continue;
        if (!whole) {
            out += ' ';
            continue;
        }
        user::appendUtf8(out, cell.ch);
        for (char32_t mark : cell.marks)
            if (mark)
                user::appendUtf8(out, mark);
    }
    return out;
}

std::vector<std::string> Harness::rows() const {
    std::vector<std::string> out;
    for (int r = 0; r < m_frontEnd.presented().size().rows; ++r)
        out.push_back(row(r));
    return out;
}

std::string Harness::text() const {
    std::string out;
    for (const std::string& r : rows()) {
        out += r;
        out += '\n';
    }
    return out;
}

bool Harness::contains(std::string_view text) const { return find(text).has_value(); }

std::optional<std::pair<int, int>> Harness::find(std::string_view text) const {
    if (text.empty())
        return std::nullopt;
    std::vector<std::string> all = rows();
    for (std::size_t r = 0; r < all.size(); ++r)
        if (auto at = all[r].find(text); at != std::string::npos)
            return std::make_pair(static_cast<int>(at), static_cast<int>(r));
    return std::nullopt;
}

Cell Harness::cell(int col, int row) const { return m_frontEnd.presented().at(col, row); }

std::optional<std::pair<int, int>> Harness::caret() const { return m_frontEnd.presented().caret(); }

std::string Harness::highlightedText() const {
    auto entry = focusControl();
    if (!entry)
        return "(none)";
    Cell first = cell(entry->left, entry->top);
    if (RGB(first.bg.r, first.bg.g, first.bg.b) != GetSysColor(COLOR_HIGHLIGHT))
        return "(not drawn highlighted)";
    std::string text =
        row(entry->top)
            .substr(static_cast<std::size_t>(entry->left), static_cast<std::size_t>(entry->right - entry->left));
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<HWND> Harness::windows() const { return topLevelWindows(); }

HWND Harness::findWindow(std::string_view caption, std::string_view className) const {
    for (HWND h : topLevelWindows()) {
        if (platform::windowText(h) != caption)
            continue;
        if (!className.empty() && !text::equalsNoCase(windowClassName(h), className))
            continue;
        return h;
    }
    return 0;
}

HWND Harness::findControl(HWND parent, int id) const {
    for (HWND h : childrenInCreationOrder(parent)) {
        if (GetDlgCtrlID(h) == id)
            return h;
        if (HWND inner = findControl(h, id))
            return inner;
    }
    return 0;
}

HWND Harness::findChild(HWND parent, std::string_view className, std::string_view text) const {
    for (HWND h : childrenInCreationOrder(parent)) {
        bool classOk = className.empty() || text::equalsNoCase(windowClassName(h), className);
        bool textOk = text.empty() || platform::windowText(h) == text;
        if (classOk && textOk)
            return h;
        if (HWND inner = findChild(h, className, text))
            return inner;
    }
    return 0;
}

std::string Harness::windowText(HWND hwnd) const { return platform::windowText(hwnd); }

std::string Harness::className(HWND hwnd) const { return windowClassName(hwnd); }

std::vector<std::string> Harness::listItems(HWND hwnd) const {
    std::vector<std::string> out;
    bool combo = text::equalsNoCase(windowClassName(hwnd), "COMBOBOX");
    UINT countMsg = combo ? CB_GETCOUNT : LB_GETCOUNT;
    UINT lenMsg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    UINT textMsg = combo ? CB_GETLBTEXT : LB_GETTEXT;
    LRESULT count = SendMessage(hwnd, countMsg, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessage(hwnd, lenMsg, static_cast<WPARAM>(i), 0);
        if (length < 0) {
            out.emplace_back();
            continue;
        }
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        LRESULT got = SendMessage(hwnd, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(got < 0 ? 0 : static_cast<std::size_t>(std::min(got, length)));
        out.push_back(text);
    }
    return out;
}

std::vector<int> Harness::listSelection(HWND hwnd) const {
    std::vector<int> out;
    if (text::equalsNoCase(windowClassName(hwnd), "COMBOBOX")) {
        LRESULT cur = SendMessage(hwnd, CB_GETCURSEL, 0, 0);
        if (cur >= 0)
            out.push_back(static_cast<int>(cur));
        return out;
    }
    DWORD style = windowStyle(hwnd);
    if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        LRESULT count = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (SendMessage(hwnd, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
                out.push_back(static_cast<int>(i));
        return out;
    }
    LRESULT cur = SendMessage(hwnd, LB_GETCURSEL, 0, 0);
    if (cur >= 0)
        out.push_back(static_cast<int>(cur));
    return out;
}

HWND Harness::focus() const { return GetFocus(); }

HWND Harness::active() const { return GetActiveWindow(); }

}  // namespace platform::headless
