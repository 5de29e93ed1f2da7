// The installer's entry point, its hidden main window and its message pump.
#include "installer/pvinstal.h"

InstallState Install;

namespace {

const char* const ClassName = "PVInstal";

bool RegisterInstallerClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WNDPROC;
    wc.hInstance = instance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = ClassName;
    return RegisterClass(&wc) != 0;
}

}  // namespace

void ResetInstallState() { Install = InstallState{}; }

void PumpInstallMessages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit belongs to the loop that ends the program, not to this pump.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        DialogProc proc = MakeProcInstance(&INSTPROC, Install.Instance);
        DialogBox(Install.Instance, "PVINSTAL", window, proc);
        FreeProcInstance(proc);
        return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    (void)commandLine;
    (void)showCommand;
    ResetInstallState();
    Install.Instance = instance;
    // Classes belong to a task here, so a second copy registers its own
    // when the first copy's is not known to it.
    WNDCLASS known{};
    bool haveClass = previousInstance && GetClassInfo(instance, ClassName, &known);
    if (!haveClass && !RegisterInstallerClass(instance))
        return 0;
    Install.ArrowCursor = LoadCursor(0, IDC_ARROW);
    Install.WaitCursor = LoadCursor(0, IDC_WAIT);

    HWND window =
        CreateWindow(ClassName, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1, 1, 0, 0, instance, nullptr);
    if (!window)
        return 0;
    ShowWindow(window, SW_HIDE);

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
