// A small program on the layer for the help viewer's end-to-end test: one
// window that asks for the help file on its command line with WinHelp
// whenever "h" is typed, and ends on "q".
#include "platform/api.h"
#include "platform/user/resources.h"

#include <string>

namespace {

HINSTANCE g_instance = 0;
std::string g_file;
int g_requests = 0;

LRESULT CALLERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        if (wParam == 'h') {
            BOOL handed = WinHelp(window, g_file.c_str(), HELP_INDEX, 0);
            std::string caption =
                "Help Caller: request " + std::to_string(++g_requests) + (handed ? " handed" : " failed");
            SetWindowText(window, caption.c_str());
        } else if (wParam == 'q') {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    g_instance = instance;
    g_file = commandLine ? commandLine : "";
    WNDCLASS wc{};
    wc.lpfnWndProc = CALLERPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "HelpCaller";
    if (!RegisterClass(&wc))
        return 0;
    HWND window =
        CreateWindow("HelpCaller", "Help Caller", WS_OVERLAPPEDWINDOW, 0, 0, 40 * 8, 6 * 16, 0, 0, instance, nullptr);
    if (!window)
        return 0;
    ShowWindow(window, show);
    SetFocus(window);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

const platform::ResourceTable& ProgramResources() {
    static const platform::ResourceTable table;
    return table;
}
