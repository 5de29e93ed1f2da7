#include "platform/printer/pdf_driver.h"

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/host_clock.h"
#include "platform/gdi/printer_device.h"
#include "platform/kernel/driver_modules.h"
#include "platform/printer/pdf_fonts.h"
#include "platform/printer/print_delivery.h"
#include "platform/printer/print_libraries.h"
#include "platform/printer/printer_settings.h"
#include "platform/printer/setup_dialogs.h"
#include "platform/text_case.h"

namespace platform::printer {

namespace {

double channel(BYTE value) { return value / 255.0; }

// The document's date, from the clock the DOS date calls read.
std::string creationDate() {
    timespec now = dos::host_clock().now();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string fontKey(const LOGFONT& font) {
    std::string key(reinterpret_cast<const char*>(&font), offsetof(LOGFONT, lfFaceName));
    key.append(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    return text::upperAscii(key);
}

class PdfDevice final : public gdi::PrinterDevice {
public:
    PdfDevice(std::string device, std::string port)
        : m_device(std::move(device)), m_port(std::move(port)), m_settings(readPrinterSettings()),
          m_page(pageSize(m_settings.paper, m_settings.orientation, kPdfDpi)) {}
    ~PdfDevice() override { discard(); }

    int deviceCaps(int index) const override {
        switch (index) {
        case DRIVERVERSION: return 0x0300;
        case TECHNOLOGY: return DT_RASPRINTER;
        case HORZSIZE: return m_page.width * 254 / (kPdfDpi * 10);
        case VERTSIZE: return m_page.height * 254 / (kPdfDpi * 10);
        case HORZRES: return m_page.width;
        case VERTRES: return m_page.height;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case ASPECTX:
        case ASPECTY:
        case LOGPIXELSX:
        case LOGPIXELSY: return kPdfDpi;
        default: return 0;
        }
    }

    std::shared_ptr<const gdi::PrinterFont> realizeFont(const LOGFONT& request) override {
        std::string key = fontKey(request);
        auto found = m_fonts.find(key);
        if (found != m_fonts.end())
            return found->second;
        std::shared_ptr<PdfFont> font = PdfFont::realize(request, kPdfDpi);
        if (!font) {
            // No font at all on the machine: measure as the default font
            // would, and draw nothing.
            LOGFONT fallback;
            font = PdfFont::realize(fallback, kPdfDpi);
        }
        m_fonts[key] = font;
        return font;
    }

    void drawText(const gdi::PrinterFont& font, const gdi::TextDrawing& drawing) override {
        if (!m_cr)
            return;
        const auto& pdfFont = static_cast<const PdfFont&>(font);
        if (drawing.opaque) {
            libraries().cairo_set_source_rgb(m_cr, channel(GetRValue(drawing.background)),
                                             channel(GetGValue(drawing.background)),
                                             channel(GetBValue(drawing.background)));
            libraries().cairo_rectangle(m_cr, drawing.x, drawing.y, pdfFont.width(drawing.text),
                                        pdfFont.metrics().tmHeight);
            libraries().cairo_fill(m_cr);
        }
        libraries().cairo_set_source_rgb(m_cr, channel(GetRValue(drawing.color)), channel(GetGValue(drawing.color)),
                                         channel(GetBValue(drawing.color)));
        pdfFont.draw(m_cr, drawing.x, drawing.y, drawing.text);
        m_pageDrawn = true;
    }

    int beginDocument(std::string_view name, std::string_view output) override {
        discard();
        m_title = std::string(name);
        m_target = output.empty() ? m_port : std::string(output);
        m_kind = output.empty() ? portKind(m_port) : PortKind::File;
        int checked = SP_ERROR;
        switch (m_kind) {
        case PortKind::Queue: checked = checkQueue(m_settings.queue); break;
        case PortKind::File: checked = checkFile(m_target); break;
        case PortKind::AskFile:
            if (std::optional<std::string> file = askForOutputFile()) {
                m_target = *file;
                m_kind = PortKind::File;
                checked = checkFile(m_target);
            } else {
                checked = SP_USERABORT;
            }
            break;
        case PortKind::Unknown: break;
        }
        if (checked < 0)
            return checked;

        m_document.clear();
        double widthPt = m_page.width * 72.0 / kPdfDpi, heightPt = m_page.height * 72.0 / kPdfDpi;
        m_surface = libraries().cairo_pdf_surface_create_for_stream(&PdfDevice::collect, this, widthPt, heightPt);
        if (libraries().cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
            discard();
            return SP_OUTOFMEMORY;
        }
        libraries().cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, m_title.c_str());
        std::string date = creationDate();
        libraries().cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
        m_cr = libraries().cairo_create(m_surface);
        libraries().cairo_scale(m_cr, 72.0 / kPdfDpi, 72.0 / kPdfDpi);
        m_pages = 0;
        m_pageDrawn = false;
        return 1;
    }

    int endPage() override {
        if (!m_cr)
            return SP_ERROR;
        libraries().cairo_show_page(m_cr);
        ++m_pages;
        m_pageDrawn = false;
        return statusResult();
    }

    int deliver(const std::function<bool()>& keepGoing) override {
        if (!m_cr)
            return SP_ERROR;
        // A page drawn and never ended still prints; an empty document is
        // one blank page, which is how a program ejects one.
        if (m_pageDrawn || m_pages == 0)
            libraries().cairo_show_page(m_cr);
        libraries().cairo_destroy(m_cr);
        m_cr = nullptr;
        libraries().cairo_surface_finish(m_surface);
        int result = statusResult();
        libraries().cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        if (result > 0) {
            if (m_kind == PortKind::Queue)
                result = deliverToQueue(m_document, m_settings.queue, m_title, m_settings.paper, keepGoing);
            else
                result = deliverToFile(m_document, m_target, keepGoing);
        }
        m_document.clear();
        return result;
    }

    void discard() override {
        if (m_cr)
            libraries().cairo_destroy(m_cr);
        if (m_surface) {
            libraries().cairo_surface_finish(m_surface);
            libraries().cairo_surface_destroy(m_surface);
        }
        m_cr = nullptr;
        m_surface = nullptr;
        m_document.clear();
    }

private:
    static cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfDevice*>(closure);
        try {
            self->m_document.append(reinterpret_cast<const char*>(data), length);
        } catch (const std::bad_alloc&) {
            return CAIRO_STATUS_NO_MEMORY;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    int statusResult() const {
        cairo_status_t status = m_surface ? libraries().cairo_surface_status(m_surface) : CAIRO_STATUS_NULL_POINTER;
        if (status == CAIRO_STATUS_SUCCESS)
            return 1;
        return status == CAIRO_STATUS_NO_MEMORY ? SP_OUTOFMEMORY : SP_ERROR;
    }

    std::string m_device;
    std::string m_port;
    PrinterSettings m_settings;
    PageSize m_page;
    std::map<std::string, std::shared_ptr<PdfFont>> m_fonts;

    std::string m_title;
    std::string m_target;
    PortKind m_kind = PortKind::Unknown;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    std::string m_document;
    int m_pages = 0;
    bool m_pageDrawn = false;
};

class PdfDriver final : public gdi::PrinterDriver {
public:
    // Without its libraries the driver opens no device, and the program
    // finds the printer unavailable.
    std::unique_ptr<gdi::PrinterDevice> open(std::string_view device, std::string_view port) override {
        if (!printLibrariesOpen())
            return nullptr;
        return std::make_unique<PdfDevice>(std::string(device), std::string(port));
    }
};

FARPROC pdfExport(std::string_view procName) {
    if (procName == "DEVICEMODE")
        return reinterpret_cast<FARPROC>(&DEVICEMODE);
    return nullptr;
}

}  // namespace

void installPrinterDrivers() {
    static PdfDriver pdf;
    gdi::registerPrinterDriver("PDF", &pdf);
    kernel::registerDriverModule("PDF", &pdfExport);
}

}  // namespace platform::printer
