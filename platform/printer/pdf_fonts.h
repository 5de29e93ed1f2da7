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
//
// When the process's code page is UTF-8, the text of a font that is neither
// OEM nor symbol is UTF-8: each character is drawn from the face or, where
// the face has no glyph for it, from a face fontconfig finds with one (else
// the face's missing-glyph box). A fixed-pitch face gives every piece the
// cells the screen gives it (two for a wide character, a combining mark
// none), so that a line of N cells is N cells wide; a byte that is no UTF-8
// prints escaped as "\xHH", as the screen shows it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "platform/gdi/printer_device.h"
#include "platform/kernel/display_text.h"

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

    // The glyphs of one piece of text, all from one face.
    struct Cluster {
        cairo_scaled_font_t* font = nullptr;
        std::string utf8;  // what the glyphs stand for
        std::vector<cairo_glyph_t> glyphs;
    };
    bool utf8Text() const;
    // The clusters of UTF-8 text from `x` on, and the pen after them.
    std::vector<Cluster> layoutUtf8(std::string_view text, int x, int* pen) const;
    void addPiece(const kernel::TextPiece& piece, int x, std::vector<Cluster>& out, int* pen) const;
    // The face that has a glyph for the character, the glyph and its advance.
    cairo_scaled_font_t* faceFor(char32_t c, unsigned long* glyph, double* advance) const;
    cairo_scaled_font_t* fallbackFor(char32_t c) const;
    void drawLines(cairo_t* cr, int x, int end, double baseline) const;

    cairo_scaled_font_t* m_scaled = nullptr;
    TEXTMETRIC m_metrics;
    std::string m_family;
    bool m_underline = false;
    bool m_strikeOut = false;
    double m_em = 0;
    double m_sx = 0;
    bool m_fixed = false;
    bool m_oemOrSymbol = false;
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    GenericFace m_generic = GenericFace::Sans;
    // Faces found for characters this face lacks, by font file, and the
    // face each character was found in (null: none has it).
    mutable std::map<std::string, cairo_scaled_font_t*> m_fallbackFaces;
    mutable std::map<char32_t, cairo_scaled_font_t*> m_fallbackOf;
    // Per byte of the request's code page: the glyph, its advance, and the
    // character as UTF-8 (a blank for the control bytes).
    std::array<unsigned long, 256> m_glyph{};
    std::array<int, 256> m_advance{};
    std::array<std::string, 256> m_utf8;
};

}  // namespace platform::printer
