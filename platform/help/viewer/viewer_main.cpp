// WINHELP.EXE: the entry point of the help viewer and its resources.
#include <string>

#include "platform/dos/paths.h"
#include "platform/help/viewer/viewer.h"
#include "platform/help/viewer/viewer_window.h"
#include "platform/user/resources.h"

namespace platform::help {

ParseResult loadNamedHelpFile(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return loadHelpFile(name);
    auto host = dos::host_file(name, dos::PathKind::File);
    if (!host || !host->exists)
        return HelpError{0, "the file does not exist"};
    return loadHelpFile(host->path.string());
}

}  // namespace platform::help

namespace {

using namespace platform::help;

std::string trimmed(const char* text) {
    std::string out = text ? text : "";
    std::size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    std::size_t last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

bool registerClasses(HINSTANCE instance) {
    WNDCLASS main{};
    main.style = CS_HREDRAW | CS_VREDRAW;
    main.lpfnWndProc = HelpViewerProc;
    main.hInstance = instance;
    main.hCursor = LoadCursor(0, IDC_ARROW);
    main.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    main.lpszClassName = ViewerClassName;
    WNDCLASS text{};
    text.lpfnWndProc = HelpTextProc;
    text.hInstance = instance;
    text.hCursor = LoadCursor(0, IDC_ARROW);
    text.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    text.lpszClassName = TextClassName;
    WNDCLASS existing{};
    bool haveMain = GetClassInfo(instance, ViewerClassName, &existing) || RegisterClass(&main);
    bool haveText = GetClassInfo(instance, TextClassName, &existing) || RegisterClass(&text);
    return haveMain && haveText;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    (void)previousInstance;
    resetViewer(instance);
    std::string file = trimmed(commandLine);
    if (file.empty()) {
        MessageBox(0, "Name the help file to show: WINHELP file", "Help", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!registerClasses(instance))
        return 0;
    if (!openHelpFile(file))
        return 0;

    HWND window = CreateWindow(ViewerClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
    if (!window)
        return 0;
    refreshViewer();
    // Shown maximized, the viewer follows the terminal's size.
    bool minimized = showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
    ShowWindow(window, minimized ? showCommand : SW_SHOWMAXIMIZED);
    UpdateWindow(window);

    HACCEL accelerators = LoadAccelerators(instance, "WinHelp");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(window, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

const platform::ResourceTable& ProgramResources() {
    static const platform::ResourceTable table = [] {
        platform::ResourceTable t;
        t.accelerators.push_back({"WinHelp",
                                  {
                                      {FVIRTKEY | FALT, static_cast<WORD>('I'), IDC_HELP_INDEX},
                                      {FVIRTKEY | FALT, static_cast<WORD>('B'), IDC_HELP_BACK},
                                      {FVIRTKEY, static_cast<WORD>(VK_ESCAPE), IDM_HELP_CLOSE},
                                  }});
        t.usage.arguments = "[FILE]";
        t.usage.description = "Shows the help file FILE (a DOS path or a host path) in this terminal.\n";
        return t;
    }();
    return table;
}
