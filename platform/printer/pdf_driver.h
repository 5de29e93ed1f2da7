// The layer's printer driver "PDF".
//
// A printer context of this driver lays its pages out on a cairo PDF
// surface at kPdfDpi device pixels per inch, on the paper and in the
// orientation of SYSTEM.INI [Printer], and delivers the finished document
// when it ends (print_delivery.h): to the CUPS queue for an LPT or COM port,
// to the file a port names, or for FILE: to the file the person names when
// the document starts. The document's date is the layer's clock's.
//
// As a module, "PDF" exports DEVICEMODE, its setup dialog (setup_dialogs.h).
#pragma once

namespace platform::printer {

inline constexpr int kPdfDpi = 300;

// Enters the layer's printer drivers into GDI and KERNEL. The front-ends
// call it before a program starts; calling it again does no harm.
void installPrinterDrivers();

}  // namespace platform::printer
