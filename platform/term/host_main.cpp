// main() of every program on the layer.
//
// It opens the terminal front-end (or, with no terminal at all, a detached
// one that shows nothing), enters the program into its session, and runs the
// program's WinMain through USER with the program's resources and its
// command line as one string. The terminal is restored on the way out: here
// on return, by the front-end's handlers on a signal or a crash, and by its
// exit hook when something calls exit().
#include "platform/api.h"
#include "platform/dos/prefix.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/session.h"
#include "platform/term/terminal_front_end.h"
#include "platform/user/front_end.h"
#include "platform/user/resources.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// The module name from the name the program was started by: "PALVERN" for
// build/palvern.
std::string moduleNameOf(const char* argv0) {
    std::string name = std::filesystem::path(argv0 ? argv0 : "PROGRAM").filename().string();
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    if (name.empty())
        name = "PROGRAM";
    return platform::kernel::toUpperAscii(name);
}

// The arguments as the one command-line string a Windows program receives.
// A host path (it holds a "/") becomes the DOS path of that file where a
// drive holds it; a word with blanks is quoted so that it stays one word.
std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.find('/') != std::string::npos) {
            std::error_code error;
            auto absolute = std::filesystem::absolute(word, error);
            if (!error)
                if (auto dos = platform::dos::dos_path_of_host(absolute))
                    word = *dos;
        }
        if (word.find_first_of(" \t") != std::string::npos || word.empty())
            word = '"' + word + '"';
        if (!line.empty())
            line += ' ';
        line += word;
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module = moduleNameOf(argc > 0 ? argv[0] : nullptr);
    std::string commandLine = commandLineOf(argc, argv);

    std::unique_ptr<platform::FrontEnd> frontEnd;
    if (auto terminal = platform::term::TerminalFrontEnd::open(); terminal && terminal->start())
        frontEnd = std::move(terminal);
    else
        frontEnd = std::make_unique<platform::term::DetachedFrontEnd>();
    platform::setCurrentFrontEnd(frontEnd.get());

    int result = 1;
    std::string failure;
    try {
        platform::TaskRegistration task = platform::registerCurrentTask(module + ".EXE");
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
