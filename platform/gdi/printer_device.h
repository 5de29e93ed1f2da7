// What a printer driver gives GDI: the device behind a printer context.
//
// GDI owns the printer context and the document's course (the escapes, the
// abort procedure, what may follow what); the driver owns the page: its
// size and resolution, the fonts it realizes, the drawing and the delivery
// of the finished document. A driver lives in a part of the layer above GDI
// and enters itself here, under its module name, when that part starts.
//
// One device serves one context. GDI calls it in this order: beginDocument,
// then drawing and endPage any number of times, then deliver or discard;
// then maybe beginDocument again. Failures are the SP_ codes of gdi.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"

namespace platform::gdi {

// A font as a device realized it.
class PrinterFont {
public:
    virtual ~PrinterFont() = default;
    virtual const TEXTMETRIC& metrics() const = 0;
    // The sum of the characters' advances, in whole device pixels each.
    virtual int width(std::string_view text) const = 0;
};

struct TextDrawing {
    int x = 0;  // the left of the first character cell
    int y = 0;  // the top of the cells
    std::string_view text;
    COLORREF color = 0;
    bool opaque = false;  // fill the cells with `background` first
    COLORREF background = RGB(255, 255, 255);
};

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    virtual int deviceCaps(int index) const = 0;
    // Never null: a device always has some face to give.
    virtual std::shared_ptr<const PrinterFont> realizeFont(const LOGFONT& request) = 0;
    // `font` is one this device realized.
    virtual void drawText(const PrinterFont& font, const TextDrawing& drawing) = 0;

    // `output`, when not empty, is a file to print to instead of the port.
    // Positive, or an SP_ code (SP_USERABORT when the person cancelled a
    // question the device asked).
    virtual int beginDocument(std::string_view name, std::string_view output) = 0;
    virtual int endPage() = 0;
    // Sends the document; `keepGoing` is asked between the pieces, and
    // false stops the delivery with nothing delivered (SP_APPABORT).
    virtual int deliver(const std::function<bool()>& keepGoing) = 0;
    virtual void discard() = 0;
};

class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // A device for that device name and port, or null when the driver
    // cannot serve them.
    virtual std::unique_ptr<PrinterDevice> open(std::string_view device, std::string_view port) = 0;
};

// Enters the driver under its module name (upper case); null removes it.
void registerPrinterDriver(std::string_view module, PrinterDriver* driver);

}  // namespace platform::gdi
