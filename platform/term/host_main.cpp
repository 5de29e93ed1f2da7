// main() of every program on the layer.
//
// It opens the terminal front-end (or, with no terminal at all, a detached
// one that shows nothing), enters the program into its session, and runs the
// program's WinMain through USER with the program's resources and its
// command line as one string. The terminal is restored on the way out: here
// on return, by the front-end's handlers on a signal or a crash, and by its
// exit hook when something calls exit().
#include "platform/kernel/kernel.h"
#include "platform/kernel/session.h"
#include "platform/kernel/visible_text.h"
#include "platform/printer/pdf_driver.h"
#include "platform/term/program_arguments.h"
#include "platform/term/terminal_front_end.h"
#include "platform/text_case.h"
#include "platform/user/front_end.h"
#include "platform/user/resources.h"
#include "platform/user/user.h"
#include "platform/user/window_support.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The options, environment variables and files every program on the layer
// shares; the program's own part comes from its resources.
constexpr const char* kCommonOptions = "  --help     show this text and exit\n"
                                       "  --version  show the version and exit\n"
                                       "  --         end of the options: the words after it are the command line\n";

constexpr const char* kCommonEnvironment =
    "  PALVERN_PREFIX   the prefix: the drives and the Windows directory\n"
    "                   (default: $XDG_CONFIG_HOME/palvern, else ~/.config/palvern)\n"
    "  XDG_CONFIG_HOME  where the default prefix is\n"
    "  HOME             your home directory, drive H:\n"
    "  TERM             the terminal's terminfo entry (its colours and keys)\n"
    "  COLORTERM        truecolor or 24bit: every colour shown exactly\n"
    "  LANG             the locale; a UTF-8 one is needed\n"
    "  LC_ALL           the locale, before LANG\n"
    "  TMUX             set inside tmux: programs open in tmux windows\n"
    "  PATH             where host programs are found\n"
    "  VISUAL           the editor NOTEPAD.EXE runs (else EDITOR, nano, vi)\n"
    "  EDITOR           the editor NOTEPAD.EXE runs without VISUAL\n"
    "  PAGER            the pager WRITE.EXE runs (else less, more)\n"
    "  CUPS_SERVER      the CUPS server printing goes to\n"
    "  WAYLAND_DISPLAY  set: the clipboard is kept in step through wl-copy\n"
    "  DISPLAY          set: the clipboard is kept in step through xclip or xsel\n";

constexpr const char* kCommonFiles =
    "  $PALVERN_PREFIX/dosdevices/X:     drive X:, a symbolic link to its root\n"
    "  $PALVERN_PREFIX/drive_c/WINDOWS/  C:\\WINDOWS, the Windows directory\n"
    "  C:\\WINDOWS\\WIN.INI                the printer and the file associations\n"
    "  C:\\WINDOWS\\SYSTEM.INI             the layer's settings: [boot], [Programs], [Drives],\n"
    "                                    [Ports], [Session], [Printer]\n"
    "  $PALVERN_PREFIX/session.log       output of programs without a window, failures\n"
    "  $PALVERN_PREFIX/tasks/            the running programs of the session\n"
    "  $PALVERN_PREFIX/clipboard/        the clipboard the session's programs share\n";

void printUsage(const std::string& name, const platform::ResourceTable::Usage& usage) {
    std::printf("Usage: %s [OPTION]%s%s\n", name.c_str(), usage.arguments.empty() ? "" : " ", usage.arguments.c_str());
    if (!usage.description.empty())
        std::printf("%s", usage.description.c_str());
    std::printf("\nOptions:\n%s\nEnvironment:\n%s\nFiles:\n%s%s", kCommonOptions, kCommonEnvironment, kCommonFiles,
                usage.files.c_str());
}

// What main() does with the host's arguments: answer --help or --version as
// Linux programs answer them, before the terminal is taken; refuse an option
// it does not know rather than hand it to the program as its command line;
// else run the program with the words after the options.
enum class HostOption { Run, Answered, Refused };

HostOption answerHostOption(std::vector<std::string>& words, const std::string& module) {
    const std::string name = platform::text::lowerAscii(module);
    if (words.empty() || words.front().rfind("--", 0) != 0)
        return HostOption::Run;
    const std::string option = words.front();
    if (option == "--") {
        words.erase(words.begin());
        return HostOption::Run;
    }
    if (option == "--version") {
        std::printf("%s %s\n", name.c_str(), PALVERN_VERSION);
        return HostOption::Answered;
    }
    if (option == "--help") {
        printUsage(name, ProgramResources().usage);
        return HostOption::Answered;
    }
    std::fprintf(stderr, "%s: unknown option %s (%s --help lists the options)\n", name.c_str(),
                 platform::kernel::visibleText(option).c_str(), name.c_str());
    return HostOption::Refused;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module = platform::term::moduleNameOf(argc > 0 ? argv[0] : nullptr);
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    switch (answerHostOption(words, module)) {
    case HostOption::Answered: return 0;
    case HostOption::Refused: return 2;
    case HostOption::Run: break;
    }
    std::string commandLine = platform::term::commandLineOf(words);

    std::unique_ptr<platform::FrontEnd> frontEnd;
    if (auto terminal = platform::term::TerminalFrontEnd::open(); terminal && terminal->start())
        frontEnd = std::move(terminal);
    else
        frontEnd = std::make_unique<platform::term::DetachedFrontEnd>();
    platform::setCurrentFrontEnd(frontEnd.get());
    platform::printer::installPrinterDrivers();

    int result = 1;
    std::string failure;
    try {
        platform::TaskRegistration task = platform::registerCurrentTask(module + ".EXE");
        platform::shareClipboardWithSession(true);
        result = platform::runProgram(WinMain, ProgramResources(), module, task.previousInstance,
                                      std::move(commandLine), SW_SHOWNORMAL);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }

    platform::setCurrentFrontEnd(nullptr);
    frontEnd.reset();  // the terminal is itself again before anything is printed
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", module.c_str(), failure.c_str());
        return 1;
    }
    return result;
}
