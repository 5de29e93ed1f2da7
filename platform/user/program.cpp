// Program instances and their resource tables; starting a program and
// clearing the window system after it; the object-table figures.
#include <algorithm>
#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/kernel/handle_table.h"
#include "platform/text_case.h"
#include "platform/user/object_tables.h"
#include "platform/user/resources.h"
#include "platform/user/window_manager.h"

namespace platform {

namespace {

struct Instance {
    const ResourceTable* resources = nullptr;
    std::string moduleName;
};

using Instances = HandleTable<Instance, HINSTANCE, 0x0100, 0xFF00, 0x10>;

Instances& instances() {
    static Instances i;
    return i;
}

bool sameName(const std::string& a, const std::string& b) { return text::equalsNoCase(a, b); }

template <class T>
const T* findNamed(const std::vector<T>& list, LPCSTR name) {
    if (!name)
        return nullptr;
    std::string wanted = resourceName(name);
    for (const T& item : list)
        if (sameName(item.name, wanted))
            return &item;
    return nullptr;
}

}  // namespace

std::string resourceName(LPCSTR name) {
    if (!name)
        return {};
    if (IS_INTRESOURCE(name))
        return std::string("#").append(std::to_string(reinterpret_cast<std::uintptr_t>(name)));
    return name;
}

const DialogTemplate* ResourceTable::findDialog(LPCSTR name) const { return findNamed(dialogs, name); }
const AcceleratorTable* ResourceTable::findAccelerators(LPCSTR name) const { return findNamed(accelerators, name); }
const CursorResource* ResourceTable::findCursor(LPCSTR name) const { return findNamed(cursors, name); }
const IconResource* ResourceTable::findIcon(LPCSTR name) const { return findNamed(icons, name); }
const MenuTemplate* ResourceTable::findMenu(LPCSTR name) const { return findNamed(menus, name); }

const StringResource* ResourceTable::findString(UINT id) const {
    for (const StringResource& s : strings)
        if (s.id == id)
            return &s;
    return nullptr;
}

HINSTANCE createInstance(const ResourceTable& resources, std::string_view moduleName) {
    return instances().add({&resources, std::string(moduleName)});
}

void destroyInstance(HINSTANCE instance) { instances().erase(instance); }

const ResourceTable* instanceResources(HINSTANCE instance) {
    const Instance* found = instances().find(instance);
    return found ? found->resources : nullptr;
}

std::string instanceModuleName(HINSTANCE instance) {
    const Instance* found = instances().find(instance);
    return found ? found->moduleName : std::string{};
}

int runProgram(WinMainFunction winMain, const ResourceTable& resources, std::string_view moduleName, HINSTANCE previous,
               std::string commandLine, int show) {
    if (!winMain)
        return 0;
    HINSTANCE instance = createInstance(resources, moduleName);
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    int result = winMain(instance, previous, line.data(), show);
    resetWindowSystem();
    destroyInstance(instance);
    return result;
}

void resetWindowSystem() {
    using namespace user;
    auto& s = state();
    // Windows go without messages: the program that made them may be gone.
    std::vector<std::unique_ptr<Window>> windows;
    for (auto& [h, w] : s.windows)
        windows.push_back(std::move(w));
    s.windows.clear();
    windows.clear();
    s.topLevel.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.timers.clear();
    s.focus = s.active = s.capture = 0;
    s.modifiers = ModNone;
    s.leftDown = s.rightDown = s.middleDown = false;
    s.caret = Caret{};
    s.classesRegistered = false;
    s.desktop.reset();
    s.screen.reset();
    s.ownerMap.clear();
    s.mapSize = {};
    s.mapDirty = true;
    s.desktopDirty = true;
    s.desktopCells.clear();
    s.nextHandle = HWND(0x0100);
    s.waitHook = nullptr;
    resetQueue();
    resetMenus();
    resetClipboard();
    resetCursors();
    gdi::resetGdi();
}

HeapSpace userHeapSpace() {
    using namespace user;
    // What each kind of object takes of USER's 64 KB heap, roughly as the
    // 16-bit module's structures did.
    constexpr DWORD kTotal = 65536;
    auto& s = state();
    DWORD used = 4096 + static_cast<DWORD>(s.windows.size()) * 96 + static_cast<DWORD>(s.classes.size()) * 48
                 + static_cast<DWORD>(menuCount()) * 64 + static_cast<DWORD>(s.timers.size()) * 16
                 + static_cast<DWORD>(s.posted.size()) * 18 + static_cast<DWORD>(cursorCount()) * 32;
    for (auto& [h, w] : s.windows)
        used += static_cast<DWORD>(w->text.size() + w->extra.size());
    return {used >= kTotal ? 0 : kTotal - used, kTotal};
}

HeapSpace gdiHeapSpace() {
    constexpr DWORD kTotal = 65536;
    DWORD used = 2048 + static_cast<DWORD>(gdi::gdiObjectCount()) * 40;
    return {used >= kTotal ? 0 : kTotal - used, kTotal};
}

}  // namespace platform

namespace platform::user {

void ensureSystemClasses() {
    auto& s = state();
    if (s.classesRegistered)
        return;
    s.classesRegistered = true;
    registerMenuClass();
    registerControlClasses();
    registerDialogClasses();
}

}  // namespace platform::user

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount) {
    const platform::ResourceTable* table = platform::instanceResources(instance);
    const platform::StringResource* s = table ? table->findString(id) : nullptr;
    if (!s || !buffer || maxCount <= 0)
        return 0;
    std::size_t n = std::min<std::size_t>(s->text.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, s->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
