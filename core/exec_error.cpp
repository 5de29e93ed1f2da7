#include "core/exec_error.h"

#include "platform/api.h"

const char* ExecErrorText(UINT result) {
    switch (result) {
    case 0: return "Out of memory.";
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 5: return "Attempt to dynamically link to a task.";
    case 6: return "Library requires separate data segments for each task.";
    case 10: return "Incorrect Windows version.";
    case 11: return "Invalid .EXE file (non-Windows .EXE or error in .EXE image).";
    case 12: return "OS/2 application.";
    case 13: return "DOS 4.0 application.";
    case 14: return "Unknown .EXE type.";
    case 15:
        return "Attempt in protected mode (Std286 or Enh386) to load an .EXE created for an earlier version of "
               "Windows.";
    case 16: return "Attempt to load a second instance of an .EXE containing multiple, writeable data segments.";
    case 17:
        return "Attempt in large-frame EMS mode to load a second instance of an application that links to certain "
               "nonshareable DLLs already in use.";
    case 18: return "Attempt in real mode to load an application marked for protected mode only.";
    default: return "Unknown error.";
    }
}

void ShowExecError(HWND owner, UINT result, std::string& scratch, const char* exePath) {
    scratch = std::string("Attempted to execute ") + (exePath ? exePath : "") + ":\n\n" + ExecErrorText(result);
    MessageBox(owner, scratch.c_str(), "Execution Error", MB_ICONEXCLAMATION | MB_OK);
}
