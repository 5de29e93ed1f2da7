// The viewer's main window and its text window.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/help/help_request.h"
#include "platform/help/viewer/viewer.h"
#include "platform/help/viewer/viewer_model.h"
#include "platform/help/viewer/viewer_window.h"

namespace platform::help {

namespace {

constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int ButtonWidth = 12 * CellWidth;
constexpr int ContentTop = 2 * CellHeight;
constexpr UINT RequestTimer = 1;
constexpr UINT RequestInterval = 250;

struct Viewer {
    HINSTANCE instance = 0;
    HWND main = 0;
    HWND list = 0;
    HWND text = 0;
    HWND indexButton = 0;
    HWND backButton = 0;
    std::optional<ViewerModel> model;
    std::string fileName;
};

Viewer g_viewer;

void setCaption() {
    std::string caption = g_viewer.model ? g_viewer.model->file().title : std::string("Help");
    SetWindowText(g_viewer.main, caption.c_str());
}

void fillIndex() {
    SendMessage(g_viewer.list, LB_RESETCONTENT, 0, 0);
    if (!g_viewer.model)
        return;
    for (const Topic& topic : g_viewer.model->file().topics)
        SendMessage(g_viewer.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(topic.title.c_str()));
}

// Shows the model's page: the index list or the text window.
void showPage() {
    if (!g_viewer.model)
        return;
    ViewerModel& model = *g_viewer.model;
    bool index = model.page() == ViewerModel::Page::Index;
    ShowWindow(g_viewer.list, index ? SW_SHOW : SW_HIDE);
    ShowWindow(g_viewer.text, index ? SW_HIDE : SW_SHOW);
    EnableWindow(g_viewer.backButton, model.canGoBack() ? TRUE : FALSE);
    if (index) {
        SendMessage(g_viewer.list, LB_SETCURSEL, static_cast<WPARAM>(model.indexSelection()), 0);
        SetFocus(g_viewer.list);
    } else {
        InvalidateRect(g_viewer.text, nullptr, TRUE);
        SetFocus(g_viewer.text);
    }
    RECT titleRow{0, 0, 0, CellHeight};
    GetClientRect(g_viewer.main, &titleRow);
    titleRow.bottom = CellHeight;
    InvalidateRect(g_viewer.main, &titleRow, TRUE);
}

void openChosenTopic() {
    LRESULT chosen = SendMessage(g_viewer.list, LB_GETCURSEL, 0, 0);
    if (chosen == LB_ERR || !g_viewer.model)
        return;
    g_viewer.model->openTopic(static_cast<int>(chosen));
    showPage();
}

void layoutChildren() {
    RECT client;
    GetClientRect(g_viewer.main, &client);
    int width = std::max(client.right - client.left, CellWidth);
    int height = std::max(client.bottom - ContentTop, CellHeight);
    MoveWindow(g_viewer.list, 0, ContentTop, width, height, TRUE);
    MoveWindow(g_viewer.text, 0, ContentTop, width, height, TRUE);
    if (g_viewer.model)
        g_viewer.model->setViewSize(width / CellWidth, height / CellHeight);
}

void paintTitle(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    std::string title;
    if (g_viewer.model) {
        const Topic* topic = g_viewer.model->currentTopic();
        title = topic ? topic->title : std::string("Index");
    }
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2 * ButtonWidth + 2 * CellWidth, 0, title.c_str(), static_cast<int>(title.size()));
    EndPaint(window, &paint);
}

void handleRequests() {
    std::optional<HelpRequest> request = takeRequest(requestPath());
    if (!request)
        return;
    if (request->kind == HelpRequest::Kind::Quit) {
        DestroyWindow(g_viewer.main);
        return;
    }
    if (!openHelpFile(request->file))
        return;
    // A request brings the viewer back to the front, on the index.
    if (IsIconic(g_viewer.main))
        ShowWindow(g_viewer.main, SW_RESTORE);
    BringWindowToTop(g_viewer.main);
    SetActiveWindow(g_viewer.main);
}

}  // namespace

bool openHelpFile(const std::string& name) {
    ParseResult result = loadNamedHelpFile(name);
    if (auto* error = std::get_if<HelpError>(&result)) {
        std::string text = describeError(*error, name);
        MessageBox(g_viewer.main, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    g_viewer.fileName = name;
    g_viewer.model.emplace(std::get<HelpFile>(std::move(result)));
    if (g_viewer.main)
        refreshViewer();
    return true;
}

void refreshViewer() {
    setCaption();
    fillIndex();
    layoutChildren();
    showPage();
}

const ViewerModel* viewerModel() { return g_viewer.model ? &*g_viewer.model : nullptr; }

void resetViewer(HINSTANCE instance) {
    g_viewer = Viewer{};
    g_viewer.instance = instance;
}

LRESULT HelpViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        g_viewer.main = window;
        HINSTANCE instance = g_viewer.instance;
        g_viewer.indexButton =
            CreateWindow("BUTTON", "&Index", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, ButtonWidth, CellHeight,
                         window, static_cast<HMENU>(IDC_HELP_INDEX), instance, nullptr);
        g_viewer.backButton =
            CreateWindow("BUTTON", "&Back", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, ButtonWidth + CellWidth, 0,
                         ButtonWidth, CellHeight, window, static_cast<HMENU>(IDC_HELP_BACK), instance, nullptr);
        g_viewer.list = CreateWindow(
            "LISTBOX", "",
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_HASSTRINGS, 0,
            ContentTop, CellWidth, CellHeight, window, static_cast<HMENU>(IDC_HELP_LIST), instance, nullptr);
        g_viewer.text = CreateWindow(TextClassName, "", WS_CHILD, 0, ContentTop, CellWidth, CellHeight, window,
                                     static_cast<HMENU>(IDC_HELP_TEXT), instance, nullptr);
        SetTimer(window, RequestTimer, RequestInterval, nullptr);
        setCaption();
        fillIndex();
        return 0;
    }
    case WM_SIZE:
        layoutChildren();
        showPage();
        return 0;
    case WM_PAINT: paintTitle(window); return 0;
    case WM_SETFOCUS:
        SetFocus(g_viewer.model && g_viewer.model->page() == ViewerModel::Page::Topic ? g_viewer.text : g_viewer.list);
        return 0;
    case WM_TIMER:
        if (wParam == RequestTimer)
            handleRequests();
        return 0;
    case WM_VKEYTOITEM:
        if (static_cast<HWND>(LOWORD(lParam)) == g_viewer.list && wParam == VK_RETURN) {
            openChosenTopic();
            return -2;
        }
        return -1;
    case WM_COMMAND: {
        WORD id = static_cast<WORD>(wParam);
        WORD notification = HIWORD(lParam);
        if (id == IDC_HELP_LIST) {
            if (notification == LBN_DBLCLK)
                openChosenTopic();
            return 0;
        }
        // Buttons send their clicks; accelerators come with no control.
        if (LOWORD(lParam) != 0 && notification != BN_CLICKED)
            return 0;
        if (!g_viewer.model)
            return 0;
        if (id == IDC_HELP_INDEX) {
            g_viewer.model->showIndex();
            showPage();
        } else if (id == IDC_HELP_BACK) {
            if (g_viewer.model->back())
                showPage();
        } else if (id == IDM_HELP_CLOSE) {
            DestroyWindow(window);
        }
        return 0;
    }
    case WM_DESTROY:
        KillTimer(window, RequestTimer);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT HelpTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_viewer.model)
        return DefWindowProc(window, message, wParam, lParam);
    ViewerModel& model = *g_viewer.model;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        int columns = std::max(1, client.right / CellWidth);
        int rows = std::max(1, client.bottom / CellHeight);
        const Topic* topic = model.currentTopic();
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, TextColour);
        SetBkColor(dc, PaperColour);
        std::string blank(static_cast<std::size_t>(columns), ' ');
        for (int r = 0; r < rows; ++r) {
            int index = model.topRow() + r;
            std::string shown = blank;
            if (topic && index < static_cast<int>(model.rows().size())) {
                const Row& row = model.rows()[static_cast<std::size_t>(index)];
                const std::string& line = topic->lines[static_cast<std::size_t>(row.line)];
                shown.replace(0, static_cast<std::size_t>(std::min(row.length, columns)),
                              line.substr(static_cast<std::size_t>(row.column),
                                          static_cast<std::size_t>(std::min(row.length, columns))));
            }
            TextOut(dc, 0, r * CellHeight, shown.c_str(), columns);
        }
        for (const LinkSpan& span : model.linkSpans()) {
            int r = span.row - model.topRow();
            if (r < 0 || r >= rows || !topic)
                continue;
            const Row& row = model.rows()[static_cast<std::size_t>(span.row)];
            const std::string& line = topic->lines[static_cast<std::size_t>(row.line)];
            std::string part =
                line.substr(static_cast<std::size_t>(row.column + span.column), static_cast<std::size_t>(span.length));
            bool chosen = span.link == model.selectedLink();
            SetTextColor(dc, chosen ? ChosenLinkColour : LinkColour);
            SetBkColor(dc, chosen ? ChosenLinkPaper : PaperColour);
            TextOut(dc, span.column * CellWidth, r * CellHeight, part.c_str(), static_cast<int>(part.size()));
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        int page = std::max(1, [&] {
            RECT client;
            GetClientRect(window, &client);
            return client.bottom / CellHeight - 1;
        }());
        switch (wParam) {
        case VK_TAB: shift ? model.previousLink() : model.nextLink(); break;
        case VK_RETURN:
            if (model.followSelected()) {
                showPage();
                return 0;
            }
            break;
        case VK_BACK:
            if (model.back()) {
                showPage();
                return 0;
            }
            break;
        case VK_UP: model.scrollBy(-1); break;
        case VK_DOWN: model.scrollBy(1); break;
        case VK_PRIOR: model.scrollBy(-page); break;
        case VK_NEXT: model.scrollBy(page); break;
        case VK_HOME: model.scrollBy(-static_cast<int>(model.rows().size())); break;
        case VK_END: model.scrollBy(static_cast<int>(model.rows().size())); break;
        default: return DefWindowProc(window, message, wParam, lParam);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_VSCROLL:
        if (LOWORD(static_cast<LPARAM>(wParam)) == SB_LINEUP)
            model.scrollBy(-3);
        else if (LOWORD(static_cast<LPARAM>(wParam)) == SB_LINEDOWN)
            model.scrollBy(3);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        if (model.followAt(LOWORD(lParam) / CellWidth, HIWORD(lParam) / CellHeight))
            showPage();
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform::help
