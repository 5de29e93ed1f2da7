// WINHELP.EXE, the help viewer: a program on the layer.
//
// Its command line names one help file (a DOS path, or a host path). The
// main window fills the screen: a row with the "&Index" and "&Back" buttons
// and the title of what is shown, then either the index (a list box of the
// topics) or the text of one topic, drawn by the viewer's own text window
// with its links highlighted. A file that is missing or malformed is
// reported in a message box, and the viewer then ends. While it runs, it
// takes the requests of WinHelp calls from other programs (help_request.h).
#pragma once

#include <string>

#include "platform/api.h"
#include "platform/help/help_file.h"

namespace platform::help {

// Control and command ids of the viewer's main window.
constexpr int IDC_HELP_INDEX = 101;
constexpr int IDC_HELP_BACK = 102;
constexpr int IDC_HELP_LIST = 103;
constexpr int IDC_HELP_TEXT = 104;
constexpr int IDM_HELP_CLOSE = 105;

constexpr const char* ViewerClassName = "WinHelpViewer";
constexpr const char* TextClassName = "WinHelpText";

// Reads the help file that a command line or request names.
ParseResult loadNamedHelpFile(const std::string& name);

// The colours of the text window: plain text, a link, the chosen link.
constexpr COLORREF TextColour = RGB(0, 0, 0);
constexpr COLORREF PaperColour = RGB(255, 255, 255);
constexpr COLORREF LinkColour = RGB(0, 128, 0);
constexpr COLORREF ChosenLinkColour = RGB(255, 255, 255);
constexpr COLORREF ChosenLinkPaper = RGB(0, 128, 0);

}  // namespace platform::help
