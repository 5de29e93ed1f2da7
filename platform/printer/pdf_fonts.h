// The PDF driver's fonts: what CreateFont asks for, found through fontconfig
// and measured with cairo.
//
// The request picks one of three faces the machine surely has, by what it
// asks for: a monospace face for "Courier" and every fixed-pitch or Modern
// request, a serif face for a variable-pitch Roman one, a sans face for
// "Helv" and the rest. A face name the machine has itself (a family
// fontconfig knows) is taken first. The height is the character cell's (or,
// negative, the em's), the width the average character width, both in device
// pixels; every character's advance is a whole number of pixels, so that the
// widths the program measures are the ones it gets on the page.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <cairo.h>

#include "platform/gdi/printer_device.h"

namespace platform::printer {

enum class GenericFace { Sans, Serif, Monospace };

// The face a request falls back to.
GenericFace genericFaceFor(const LOGFONT& request);

class PdfFont final : public gdi::PrinterFont {
public:
    // At `dpi` device pixels per inch. Null only when fontconfig finds no
    // font at all.
    static std::shared_ptr<PdfFont> realize(const LOGFONT& request, int dpi);
    ~PdfFont() override;
    PdfFont(const PdfFont&) = delete;
    PdfFont& operator=(const PdfFont&) = delete;

    const TEXTMETRIC& metrics() const override { return m_metrics; }
    int width(std::string_view text) const override;

    // The family fontconfig gave ("DejaVu Sans Mono").
    const std::string& family() const { return m_family; }
    // Draws at the top left of the first cell.
    void draw(cairo_t* cr, int x, int y, std::string_view text) const;

private:
    PdfFont() = default;

    cairo_scaled_font_t* m_scaled = nullptr;
    TEXTMETRIC m_metrics;
    std::string m_family;
    bool m_underline = false;
    bool m_strikeOut = false;
    double m_em = 0;
    // Per byte of the request's code page: the glyph, its advance, and the
    // character as UTF-8 (a blank for the control bytes).
    std::array<unsigned long, 256> m_glyph{};
    std::array<int, 256> m_advance{};
    std::array<std::string, 256> m_utf8;
};

}  // namespace platform::printer
