// USER as the layers beneath it see it: the window system that KERNEL lends
// the terminal through and asks for the object tables, and the display GDI
// draws on. USER registers both the first time its state is used.
#include "platform/gdi/display.h"
#include "platform/kernel/window_system.h"
#include "platform/user/object_tables.h"
#include "platform/user/paint_helpers.h"
#include "platform/user/window_manager.h"

namespace platform::user {

namespace {

class UserWindowSystem final : public kernel::WindowSystem {
public:
    void giveTerminal() override {
        if (FrontEnd* fe = currentFrontEnd())
            fe->suspend();
    }
    void takeTerminalBack() override {
        if (FrontEnd* fe = currentFrontEnd())
            fe->resume();
        foregroundProgramEnded();
    }
    HeapSpace heapSpace(kernel::WindowModule module) override {
        return module == kernel::WindowModule::User ? userHeapSpace() : gdiHeapSpace();
    }
};

class UserDisplay final : public gdi::Display {
public:
    CellScreen& screen() override { return user::screen(); }
    CellSize desktopSize() override { return user::desktopSize(); }
    std::optional<RECT> windowScreenRect(HWND hwnd, gdi::DcKind kind) override {
        Window* window = findWindow(hwnd);
        if (!window)
            return std::nullopt;
        return kind == gdi::DcKind::Client ? clientScreenRect(*window) : user::windowScreenRect(*window);
    }
    gdi::CellShowing showingAt(int col, int row) override {
        CellOwner owner = ownerAt(col, row);
        return {owner.hwnd, owner.part == Part::Client};
    }
    void showingRow(int row, int col, int count, gdi::CellShowing* out) override {
        ensureOwnerMap();
        const auto& s = state();
        const bool rowInside = row >= 0 && row < s.mapSize.rows;
        for (int i = 0; i < count; ++i) {
            const int at = col + i;
            CellOwner owner;
            if (rowInside && at >= 0 && at < s.mapSize.cols)
                owner = s.ownerMap[static_cast<std::size_t>(row) * s.mapSize.cols + at];
            out[i] = {owner.hwnd, owner.part == Part::Client};
        }
    }
    std::optional<COLORREF> systemColor(int index) override {
        if (index < 0 || index > COLOR_BTNTEXT)
            return std::nullopt;
        return toColorRef(platform::systemColor(index));
    }
    void present() override { presentScreen(); }
};

}  // namespace

void joinLowerLayers() {
    static UserWindowSystem windowSystem;
    static UserDisplay display;
    kernel::setWindowSystem(&windowSystem);
    gdi::setDisplay(&display);
}

}  // namespace platform::user
