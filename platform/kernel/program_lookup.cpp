/*
 * Turns the first word of a command into the host argv that runs it, or into a WinExec error.
 * findProgram drives the search: a host path is judged on its own, a DOS name is tried in its
 * directories, and what those lack goes to the mapped commands, then to programs beside the
 * running one and on the host PATH. A DOS file that is found ends the search even when it cannot
 * be run, so its error is reported instead of a program from a later place. No state is kept here
 * between calls.
 */
#include "platform/kernel/program_lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/environment.h"
#include "platform/text_case.h"

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Directories commonly carry the execute bit too, so access() alone would accept them; the
// regular-file test rules them out.
bool isExecutableFile(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

// Cuts after the last separator of either system or the drive colon: "C:TOOL" gives "TOOL". A word
// with no separator comes back whole.
std::string fileNameOf(std::string_view word) {
    auto cut = word.find_last_of("\\:/");
    return std::string(cut == std::string_view::npos ? word : word.substr(cut + 1));
}

// Takes a bare file name, since a dot in a directory would be mistaken for the extension. The dot
// stays in the result: "TOOL." gives ".", which is not empty, so findProgram adds no extension to
// it.
std::string extensionOf(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : text::upperAscii(name.substr(dot));
}

// A host command given as text: its words with the first found on the
// host PATH.
std::optional<std::vector<std::string>> resolveHostCommand(std::string_view command) {
    auto words = splitHostCommand(command);
    if (words.empty())
        return std::nullopt;
    auto program = findOnHostPath(words[0]);
    if (!program)
        return std::nullopt;
    words[0] = program->string();
    return words;
}

// A variable that is unset, empty or names something not found is passed over, so a stale EDITOR
// still leaves nano or vi to try.
std::optional<std::vector<std::string>> firstAvailable(std::initializer_list<const char*> variables,
                                                       std::initializer_list<const char*> programs) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value)
            if (auto command = resolveHostCommand(value))
                return command;
    }
    for (const char* program : programs)
        if (auto command = resolveHostCommand(program))
            return command;
    return std::nullopt;
}

std::optional<std::vector<std::string>> helpViewer() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path candidate : {self.parent_path() / "winhelp", self.parent_path().parent_path() / "winhelp"})
            if (isExecutableFile(candidate))
                return std::vector<std::string>{candidate.string()};
    }
    return resolveHostCommand("winhelp");
}

// The host command a DOS program name maps to: the setting, else the
// built-in default.
std::optional<std::vector<std::string>> mappedCommand(const std::string& key) {
    std::string setting = systemSetting("Programs", key, "");
    // A setting replaces the default outright: when its program is not found the result is empty
    // and the built-in choice below is not tried.
    if (!setting.empty())
        return resolveHostCommand(setting);
    if (key == "NOTEPAD.EXE")
        return firstAvailable({"VISUAL", "EDITOR"}, {"nano", "vi"});
    if (key == "WRITE.EXE")
        return firstAvailable({"PAGER"}, {"less", "more"});
    if (key == "COMMAND.COM")
        return resolveHostCommand("/bin/sh");
    if (key == "WINHELP.EXE")
        return helpViewer();
    return std::nullopt;
}

bool isComspec(std::string_view word) {
    auto comspec = dosVariable("COMSPEC");
    return comspec && !comspec->empty() && text::equalsNoCase(*comspec, word);
}

HostProgram programFromFile(const fs::path& file, std::string module) {
    HostProgram program;
    program.module = std::move(module);
    // The parameter has been moved from by now, so the test reads program.module. A batch file
    // gets the interpreter's words with the file last, such as {"/bin/sh", "/dos/SETUP.BAT"},
    // which keeps the rule that argv.back() is the batch file.
    if (extensionOf(program.module) == ".BAT") {
        program.kind = ProgramKind::Batch;
        program.argv = interpreterCommand();
        program.argv.push_back(file.string());
    } else {
        program.argv = {file.string()};
    }
    program.renamed = true;
    return program;
}

std::vector<std::string> dosSearchDirectories(ProgramSearch search) {
    std::vector<std::string> directories = {windowsDirectoryDos()};
    auto path = dosVariable("PATH");
    if (!path || search == ProgramSearch::Session)
        return directories;
    // Only the DOS directories of PATH: host directories hold "/" and are
    // searched with the host's programs.
    std::size_t start = 0;
    // "C:\DOS;/usr/bin;D:\BIN" adds C:\DOS and D:\BIN after the Windows directory. A host PATH
    // such as "/usr/bin:/bin" has no semicolon, so it forms one entry and is dropped whole.
    while (start <= path->size()) {
        std::size_t semicolon = path->find(';', start);
        if (semicolon == std::string::npos)
            semicolon = path->size();
        std::string entry = path->substr(start, semicolon - start);
        if (!entry.empty() && entry.find('/') == std::string::npos)
            directories.push_back(entry);
        start = semicolon + 1;
    }
    return directories;
}

// A .BAT file is shell text that the interpreter reads, so it need not be
// a host program; it needs the execute permission all the same, as any
// program does, so that a text file that merely has the name runs nothing.
ProgramLookup foundFile(const fs::path& file, std::string module) {
    ProgramLookup lookup;
    UINT error = extensionOf(module) == ".BAT" ? (isExecutableFile(file) ? 0u : static_cast<UINT>(ExecBadFormat))
                                               : hostRunnable(file);
    if (error) {
        lookup.error = error;
        return lookup;
    }
    lookup.program = programFromFile(file, std::move(module));
    return lookup;
}

}  // namespace

std::string absoluteSearchPath(std::string_view path) {
    std::string kept;
    std::size_t start = 0;
    // The loop also sees the empty entry after a final colon; start then passes size() and ends
    // it. ":/usr/bin:bin:/bin" becomes "/usr/bin:/bin".
    while (start <= path.size()) {
        std::size_t colon = path.find(':', start);
        if (colon == std::string_view::npos)
            colon = path.size();
        const std::string_view directory = path.substr(start, colon - start);
        if (!directory.empty() && directory.front() == '/') {
            if (!kept.empty())
                kept += ':';
            kept += directory;
        }
        start = colon + 1;
    }
    return kept;
}

std::optional<fs::path> findOnHostPath(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        fs::path file{std::string(name)};
        return isExecutableFile(file) ? std::optional<fs::path>(file) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    // An unset PATH gets the standard directories, while one that holds only relative entries
    // becomes empty here and finds nothing.
    const std::string entries = absoluteSearchPath(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start < entries.size()) {
        std::size_t colon = entries.find(':', start);
        if (colon == std::string::npos)
            colon = entries.size();
        fs::path candidate = fs::path(entries.substr(start, colon - start)) / std::string(name);
        if (isExecutableFile(candidate))
            return candidate;
        start = colon + 1;
    }
    return std::nullopt;
}

// The order of the tests picks the error: a missing file or a directory gives 2, and only a
// regular file gets as far as 11.
UINT hostRunnable(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return ExecFileNotFound;
    if (::access(file.c_str(), X_OK) != 0)
        return ExecBadFormat;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ExecBadFormat;
    char magic[4] = {};
    ssize_t count = ::read(fd, magic, sizeof magic);
    ::close(fd);
    bool elf = count == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
    bool script = count >= 2 && magic[0] == '#' && magic[1] == '!';
    return elf || script ? 0u : static_cast<UINT>(ExecBadFormat);
}

// Falls back to /bin/sh when a COMMAND.COM setting names a program that is not found, so the
// result is never empty.
std::vector<std::string> interpreterCommand() {
    if (auto command = mappedCommand("COMMAND.COM"))
        return *command;
    return {"/bin/sh"};
}

ProgramLookup findProgram(std::string_view word, ProgramSearch search) {
    ProgramLookup lookup;
    if (word.empty())
        return lookup;

    std::string name = text::upperAscii(fileNameOf(word));
    bool interpreter = name == "COMMAND.COM" || isComspec(word);
    auto finish = [&](ProgramLookup found) {
        // Only Host is raised to Interpreter: a batch file that COMSPEC names stays Batch and
        // keeps its own argv layout.
        if (found.program && interpreter && found.program->kind == ProgramKind::Host)
            found.program->kind = ProgramKind::Interpreter;
        return found;
    };

    if (word.front() == '/') {
        fs::path file{std::string(word)};
        std::error_code ec;
        if (fs::exists(file, ec))
            return finish(foundFile(file, name));
        // "/usr/bin/nosuch" gives 2 because its directory exists, "/nosuch/x" gives 3.
        lookup.error = fs::is_directory(file.parent_path(), ec) ? ExecFileNotFound : ExecPathNotFound;
        return lookup;
    }

    std::string directoryPart(word.substr(0, word.size() - fileNameOf(word).size()));
    std::vector<std::string> candidates;
    if (extensionOf(name).empty())
        candidates = {name + ".COM", name + ".EXE", name + ".BAT"};
    else
        candidates = {name};

    bool pathMissing = false;
    std::vector<std::string> directories =
        directoryPart.empty() ? dosSearchDirectories(search) : std::vector<std::string>{directoryPart};
    for (const std::string& directory : directories) {
        std::string base = directory;
        // A drive without a backslash is left so: "C:" and TOOL.EXE make "C:TOOL.EXE", in DOS
        // terms the drive's current directory, where "C:\TOOL.EXE" would be its root.
        if (!base.empty() && base.back() != '\\' && base.back() != ':')
            base += '\\';
        auto hostDirectory = hostPathOfDos(base.empty() ? "." : base);
        std::error_code ec;
        if (!hostDirectory || !fs::is_directory(*hostDirectory, ec)) {
            // A missing directory counts as an error only when the word named it; stale PATH
            // entries are passed over.
            if (!directoryPart.empty())
                pathMissing = true;
            continue;
        }
        for (const std::string& candidate : candidates) {
            auto file = hostPathOfDos(base + candidate);
            if (file && fs::is_regular_file(*file, ec))
                return finish(foundFile(*file, candidate));
        }
    }

    // Not a DOS file: a host program by the word's file name.
    std::vector<std::string> keys = candidates;
    // The order differs from the DOS search: .EXE goes first here, and the plain name is tried as
    // well. "NOTEPAD" thus reaches the NOTEPAD.EXE default at once.
    if (extensionOf(name).empty())
        keys = {name + ".EXE", name + ".COM", name};
    for (const std::string& key : keys) {
        if (auto command = mappedCommand(key)) {
            HostProgram program;
            program.argv = *command;
            program.module = key;
            program.renamed = true;
            lookup.program = std::move(program);
            return finish(std::move(lookup));
        }
    }
    std::string hostName = name;
    std::string extension = extensionOf(name);
    // Only .EXE and .COM are dropped: "GIT.EXE" looks for "git", but "TOOL.BAT" looks for
    // "tool.bat".
    if (extension == ".EXE" || extension == ".COM")
        hostName.resize(hostName.size() - extension.size());
    hostName = text::lowerAscii(hostName);
    // The programs of the layer find each other beside themselves first.
    std::optional<fs::path> file;
    std::error_code selfError;
    fs::path self = fs::read_symlink("/proc/self/exe", selfError);
    if (!selfError && isExecutableFile(self.parent_path() / hostName))
        file = self.parent_path() / hostName;
    if (!file && search == ProgramSearch::Programs)
        file = findOnHostPath(hostName);
    if (file) {
        HostProgram program;
        program.argv = {file->string()};
        program.module = extension.empty() ? name + ".EXE" : name;
        // The comparison is with the bare host name and minds case: false for "vim", true for
        // "VIM" or "vim.exe".
        program.renamed = hostName != word;
        lookup.program = std::move(program);
        return finish(std::move(lookup));
    }
    lookup.error = pathMissing ? ExecPathNotFound : ExecFileNotFound;
    return lookup;
}

}  // namespace platform::kernel
