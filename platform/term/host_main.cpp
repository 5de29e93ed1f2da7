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

// --help and --version, answered as Linux programs answer them, before the
// terminal is taken. True when the arguments were one of them.
bool answerHostOption(int argc, char** argv, const std::string& module) {
    if (argc != 2)
        return false;
    const std::string option = argv[1];
    const std::string name = platform::text::lowerAscii(module);
    if (option == "--version") {
        std::printf("%s %s\n", name.c_str(), PALVERN_VERSION);
        return true;
    }
    if (option == "--help") {
        std::printf("Usage: %s [ARGUMENT...]\n"
                    "Runs %s in this terminal. The arguments are its command line, as one text;\n"
                    "a path that holds a \"/\" is handed on as the DOS path of that file.\n"
                    "\n"
                    "  --help     show this text and exit\n"
                    "  --version  show the version and exit\n"
                    "\n"
                    "Environment:\n"
                    "  PALVERN_PREFIX  the directory of the drives and the Windows directory\n"
                    "                  (default: $XDG_CONFIG_HOME/palvern, ~/.config/palvern)\n",
                    name.c_str(), module.c_str());
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module = platform::term::moduleNameOf(argc > 0 ? argv[0] : nullptr);
    if (answerHostOption(argc, argv, module))
        return 0;
    std::string commandLine =
        platform::term::commandLineOf(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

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
