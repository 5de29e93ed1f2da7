// The default setup of the Windows directory: PALVERN.INI and WIN.INI as a
// Linux user gets them on the first start, and the manual PALVERN.HLP. The
// texts are the files of resources/defaults/ and resources/help/, compiled
// into the program by the build.
#pragma once

#include <string_view>
#include <vector>

struct DefaultFile {
    const char* Name;       // the DOS file name in the Windows directory
    std::string_view Text;  // with Unix line ends; .INI files are written in text mode
};

const std::vector<DefaultFile>& DefaultSetupFiles();

// Writes each default file that the Windows directory lacks; a file that
// exists is never touched.
void WriteDefaultSetup();
