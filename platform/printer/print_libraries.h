// The libraries the printer driver draws, finds fonts and delivers with,
// opened when a printer is first used rather than linked in: with the
// fifty libraries they bring along, they would cost every start of every
// program some milliseconds, though most runs never print.
//
// Each member is the library's own function of that name, so a call reads
// as the library documents it: libraries().cairo_create(surface).
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace platform::printer {

#define PALVERN_CAIRO_CALLS(X)                                                                                         \
    X(cairo_create)                                                                                                    \
    X(cairo_destroy)                                                                                                   \
    X(cairo_fill)                                                                                                      \
    X(cairo_font_face_destroy)                                                                                         \
    X(cairo_font_options_create)                                                                                       \
    X(cairo_font_options_destroy)                                                                                      \
    X(cairo_font_options_set_hint_metrics)                                                                             \
    X(cairo_font_options_set_hint_style)                                                                               \
    X(cairo_ft_font_face_create_for_pattern)                                                                           \
    X(cairo_glyph_free)                                                                                                \
    X(cairo_matrix_init_identity)                                                                                      \
    X(cairo_matrix_init_scale)                                                                                         \
    X(cairo_pdf_surface_create_for_stream)                                                                             \
    X(cairo_pdf_surface_set_metadata)                                                                                  \
    X(cairo_rectangle)                                                                                                 \
    X(cairo_scale)                                                                                                     \
    X(cairo_scaled_font_create)                                                                                        \
    X(cairo_scaled_font_destroy)                                                                                       \
    X(cairo_scaled_font_extents)                                                                                       \
    X(cairo_scaled_font_glyph_extents)                                                                                 \
    X(cairo_scaled_font_text_to_glyphs)                                                                                \
    X(cairo_set_scaled_font)                                                                                           \
    X(cairo_set_source_rgb)                                                                                            \
    X(cairo_show_page)                                                                                                 \
    X(cairo_show_text_glyphs)                                                                                          \
    X(cairo_surface_destroy)                                                                                           \
    X(cairo_surface_finish)                                                                                            \
    X(cairo_surface_status)

#define PALVERN_FONTCONFIG_CALLS(X)                                                                                    \
    X(FcCharSetAddChar)                                                                                                \
    X(FcCharSetCreate)                                                                                                 \
    X(FcCharSetDestroy)                                                                                                \
    X(FcConfigSubstitute)                                                                                              \
    X(FcDefaultSubstitute)                                                                                             \
    X(FcFontMatch)                                                                                                     \
    X(FcPatternAddCharSet)                                                                                             \
    X(FcPatternAddInteger)                                                                                             \
    X(FcPatternAddString)                                                                                              \
    X(FcPatternCreate)                                                                                                 \
    X(FcPatternDestroy)                                                                                                \
    X(FcPatternGetInteger)                                                                                             \
    X(FcPatternGetString)                                                                                              \
    X(FcWeightFromOpenType)                                                                                            \
    X(FcWeightToOpenType)

#define PALVERN_CUPS_CALLS(X)                                                                                          \
    X(cupsAddOption)                                                                                                   \
    X(cupsCancelDestJob)                                                                                               \
    X(cupsCopyDestInfo)                                                                                                \
    X(cupsCreateDestJob)                                                                                               \
    X(cupsEncryption)                                                                                                  \
    X(cupsFinishDestDocument)                                                                                          \
    X(cupsFreeDestInfo)                                                                                                \
    X(cupsFreeDests)                                                                                                   \
    X(cupsFreeOptions)                                                                                                 \
    X(cupsGetDests2)                                                                                                   \
    X(cupsGetNamedDest)                                                                                                \
    X(cupsGetOption)                                                                                                   \
    X(cupsServer)                                                                                                      \
    X(cupsSetServer)                                                                                                   \
    X(cupsStartDestDocument)                                                                                           \
    X(cupsWriteRequestData)                                                                                            \
    X(httpClose)                                                                                                       \
    X(httpConnect2)                                                                                                    \
    X(ippPort)

struct PrintLibraries {
#define PALVERN_CALL_POINTER(name) decltype(&::name) name = nullptr;
    PALVERN_CAIRO_CALLS(PALVERN_CALL_POINTER)
    PALVERN_FONTCONFIG_CALLS(PALVERN_CALL_POINTER)
    PALVERN_CUPS_CALLS(PALVERN_CALL_POINTER)
#undef PALVERN_CALL_POINTER
};

// Opens the libraries on the first call; whether they and every function
// were found. The answer is kept: a machine without them stays without.
bool printLibrariesOpen();
// Why they could not be opened, for the first one that failed.
const std::string& printLibrariesFailure();
// The functions, once printLibrariesOpen has said yes.
const PrintLibraries& libraries();

}  // namespace platform::printer
