// Printer device contexts: CreateDC and DeleteDC, the escapes and the
// course of a document, and the drawing calls that a printer context hands
// to its driver's device.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/gdi/printer_device.h"
#include "platform/kernel/driver_modules.h"
#include "platform/text_case.h"

namespace platform::gdi {

enum class DocumentState { None, Open, Aborted };

struct PrinterContext {
    std::unique_ptr<PrinterDevice> device;
    HINSTANCE module = 0;  // the driver's load, held while the context lives
    ABORTPROC abortProc = nullptr;
    DocumentState document = DocumentState::None;
    int pagesEnded = 0;
    // The realized font in use; held here so that it outlives the call that
    // draws or measures with it.
    std::shared_ptr<const PrinterFont> font;
};

DeviceContext::DeviceContext() = default;

DeviceContext::~DeviceContext() {
    if (printer && printer->document != DocumentState::None)
        printer->device->discard();
    if (printer && printer->module)
        FreeLibrary(printer->module);
}

namespace {

std::map<std::string, PrinterDriver*>& drivers() {
    static std::map<std::string, PrinterDriver*> table;
    return table;
}

PrinterContext* printerOf(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    return dc ? dc->printer.get() : nullptr;
}

const PrinterFont& selectedFont(DeviceContext& dc) {
    GdiObject* font = findObject(dc.st.font);
    if (!font || font->kind != ObjectKind::Font)
        font = findObject(stockObject(DEVICE_DEFAULT_FONT));
    dc.printer->font = dc.printer->device->realizeFont(font->logFont);
    return *dc.printer->font;
}

bool keepGoing(HDC hdc, PrinterContext& printer) { return !printer.abortProc || printer.abortProc(hdc, 0); }

int startDocument(HDC hdc, std::string_view name, std::string_view output) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer || printer->document != DocumentState::None)
        return SP_ERROR;
    int result = printer->device->beginDocument(name, output);
    if (result < 0)
        return result;
    printer->document = DocumentState::Open;
    printer->pagesEnded = 0;
    return 1;
}

int endPage(HDC hdc) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer || printer->document == DocumentState::None)
        return SP_ERROR;
    if (printer->document == DocumentState::Aborted)
        return SP_APPABORT;
    int result = printer->device->endPage();
    if (result < 0)
        return result;
    ++printer->pagesEnded;
    // The page is laid out; the program hears now whether to go on.
    if (!keepGoing(hdc, *printer)) {
        printer->document = DocumentState::Aborted;
        return SP_APPABORT;
    }
    return 1;
}

int endDocument(HDC hdc) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer || printer->document == DocumentState::None)
        return SP_ERROR;
    DocumentState state = printer->document;
    printer->document = DocumentState::None;
    if (state == DocumentState::Aborted) {
        // The pages ended before the abort are the job; asking again would
        // only hear the same answer.
        if (printer->pagesEnded == 0) {
            printer->device->discard();
            return SP_APPABORT;
        }
        return printer->device->deliver([] { return true; });
    }
    return printer->device->deliver([hdc, printer] { return keepGoing(hdc, *printer); });
}

int abortDocument(HDC hdc) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer || printer->document == DocumentState::None)
        return SP_ERROR;
    printer->document = DocumentState::None;
    printer->device->discard();
    return 1;
}

bool supported(int escape) {
    switch (escape) {
    case NEWFRAME:
    case ABORTDOC:
    case QUERYESCSUPPORT:
    case SETABORTPROC:
    case STARTDOC:
    case ENDDOC:
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET: return true;
    default: return false;
    }
}

}  // namespace

void registerPrinterDriver(std::string_view module, PrinterDriver* driver) {
    std::string name = kernel::driverModuleName(module);
    if (driver)
        drivers()[name] = driver;
    else
        drivers().erase(name);
}

bool printerTextOut(DeviceContext& dc, int x, int y, std::string_view text) {
    if (!dc.printer || dc.printer->document == DocumentState::Aborted)
        return false;
    const PrinterFont& font = selectedFont(dc);
    TextDrawing drawing;
    drawing.x = x;
    drawing.y = y;
    drawing.text = text;
    drawing.color = dc.st.textColor;
    drawing.opaque = dc.st.bkMode == OPAQUE;
    drawing.background = dc.st.bkColor;
    dc.printer->device->drawText(font, drawing);
    return true;
}

bool printerTextMetrics(DeviceContext& dc, TEXTMETRIC* metrics) {
    if (!dc.printer)
        return false;
    *metrics = selectedFont(dc).metrics();
    return true;
}

std::optional<DWORD> printerTextExtent(DeviceContext& dc, std::string_view text) {
    if (!dc.printer)
        return std::nullopt;
    const PrinterFont& font = selectedFont(dc);
    int width = font.width(text);
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(std::min(width, 0xFFFF)), static_cast<WORD>(font.metrics().tmHeight)));
}

std::optional<int> printerDeviceCaps(DeviceContext& dc, int index) {
    if (!dc.printer)
        return std::nullopt;
    return dc.printer->device->deviceCaps(index);
}

}  // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void*) {
    if (!driver)
        return 0;
    std::string module = kernel::driverModuleName(driver);
    if (module == "DISPLAY") {
        HDC hdc = createDC(0, DcKind::Screen, std::nullopt);
        if (DeviceContext* dc = findDC(hdc))
            dc->made = true;
        return hdc;
    }
    auto found = drivers().find(module);
    if (found == drivers().end() || !device || !*device || !port || !*port)
        return 0;
    std::unique_ptr<PrinterDevice> printerDevice = found->second->open(device, port);
    if (!printerDevice)
        return 0;
    HDC hdc = createDC(0, DcKind::Screen, std::nullopt);
    DeviceContext* dc = findDC(hdc);
    if (!dc)
        return 0;
    dc->made = true;
    dc->printer = std::make_unique<PrinterContext>();
    dc->printer->device = std::move(printerDevice);
    // The context keeps its driver loaded, as a module the program can find.
    HINSTANCE loaded = LoadLibrary(module.c_str());
    if (loaded.value() >= 32)
        dc->printer->module = loaded;
    dc->st.font = stockObject(DEVICE_DEFAULT_FONT);
    return hdc;
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = findDC(hdc);
    if (!dc || !dc->made)
        return FALSE;
    return deleteDC(hdc);
}

int Escape(HDC hdc, int escape, int count, LPCSTR inData, LPVOID outData) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer)
        return 0;
    switch (escape) {
    case QUERYESCSUPPORT: {
        int asked = 0;
        if (!inData || count < static_cast<int>(sizeof asked))
            return 0;
        std::memcpy(&asked, inData, sizeof asked);
        return supported(asked) ? 1 : 0;
    }
    case SETABORTPROC: return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<char*>(inData)));
    case STARTDOC: {
        std::string name;
        if (inData)
            name.assign(inData, count > 0 ? strnlen(inData, static_cast<std::size_t>(count)) : std::strlen(inData));
        return startDocument(hdc, name, {});
    }
    case NEWFRAME: return endPage(hdc);
    case ENDDOC: return endDocument(hdc);
    case ABORTDOC: return abortDocument(hdc);
    case GETPHYSPAGESIZE:
        if (outData)
            *static_cast<POINT*>(outData) = {printer->device->deviceCaps(HORZRES),
                                             printer->device->deviceCaps(VERTRES)};
        return 1;
    case GETPRINTINGOFFSET:
        if (outData)
            *static_cast<POINT*>(outData) = {0, 0};
        return 1;
    default: return 0;
    }
}

int SetAbortProc(HDC hdc, ABORTPROC abortProc) {
    PrinterContext* printer = printerOf(hdc);
    if (!printer)
        return SP_ERROR;
    printer->abortProc = abortProc;
    return 1;
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    return startDocument(hdc, info && info->lpszDocName ? info->lpszDocName : "",
                         info && info->lpszOutput ? info->lpszOutput : "");
}

int StartPage(HDC hdc) {
    PrinterContext* printer = printerOf(hdc);
    return printer && printer->document == DocumentState::Open ? 1 : SP_ERROR;
}

int EndPage(HDC hdc) { return endPage(hdc); }
int EndDoc(HDC hdc) { return endDocument(hdc); }
int AbortDoc(HDC hdc) { return abortDocument(hdc); }
