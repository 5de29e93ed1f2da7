#include "platform/kernel/exec.h"

#include <system_error>

#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/launcher.h"
#include "platform/kernel/program_lookup.h"

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Characters that no DOS file name holds: a word with one of them is
// shell text or a pattern, never a name.
bool holdsNonNameCharacter(std::string_view word) {
    for (unsigned char c : word)
        if (c < 0x20 || c == '<' || c == '>' || c == '|' || c == '*' || c == '?' || c == '"' || c == '/')
            return true;
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string quotedCommand(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& word : argv) {
        if (!text.empty())
            text += ' ';
        text += shellQuote(word);
    }
    return text;
}

void appendArguments(std::vector<std::string>& argv, std::string_view rest) {
    for (const auto& word : splitCommandWords(rest)) {
        if (auto host = translateArgument(word.text))
            argv.push_back(*host);
        else
            argv.push_back(word.text);
    }
}

}  // namespace

std::optional<std::string> translateArgument(std::string_view word) {
    if (word.empty() || word.front() == '-' || word == "." || word == ".." || holdsNonNameCharacter(word))
        return std::nullopt;
    auto host = hostPathOfDos(word);
    if (!host)
        return std::nullopt;
    std::error_code ec;
    bool exists = fs::symlink_status(*host, ec).type() != fs::file_type::not_found && !ec;
    bool explicitPath = word.find('\\') != std::string_view::npos || (word.size() >= 2 && word[1] == ':');
    if (!exists && !(explicitPath && fs::is_directory(host->parent_path(), ec)))
        return std::nullopt;
    return host->lexically_normal().string();
}

std::string shellLineFor(std::string_view dosLine) {
    auto words = splitCommandWords(dosLine);
    std::string line;
    std::size_t position = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const CommandWord& word = words[i];
        line.append(dosLine.substr(position, word.begin - position));
        std::optional<std::string> replacement;
        if (i == 0) {
            auto lookup = findProgram(word.text);
            if (lookup.program && lookup.program->renamed)
                replacement = quotedCommand(lookup.program->argv);
        }
        if (!replacement)
            if (auto host = translateArgument(word.text))
                replacement = shellQuote(*host);
        if (replacement)
            line += *replacement;
        else
            line.append(dosLine.substr(word.begin, word.end - word.begin));
        position = word.end;
    }
    line.append(dosLine.substr(position));
    return line;
}

CommandPlan planCommand(std::string_view commandLine) {
    CommandPlan plan;
    auto [programWord, rest] = splitProgramWord(commandLine);
    auto lookup = findProgram(programWord.text);
    if (!lookup.program) {
        plan.error = lookup.error;
        return plan;
    }
    HostProgram& program = *lookup.program;
    plan.argv = program.argv;
    plan.module = program.module;
    bool commandSwitch = program.kind == ProgramKind::Interpreter && rest.size() >= 2 && rest[0] == '/' &&
                         (rest[1] == 'c' || rest[1] == 'C') && (rest.size() == 2 || isBlank(rest[2]));
    if (commandSwitch) {
        std::string_view line = std::string_view(rest).substr(2);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        plan.argv.push_back("-c");
        plan.argv.push_back(shellLineFor(line));
    } else {
        appendArguments(plan.argv, rest);
    }
    return plan;
}

}  // namespace platform::kernel

UINT WinExec(LPCSTR commandLine, UINT show) {
    using namespace platform::kernel;
    if (!commandLine)
        return ExecFileNotFound;
    CommandPlan plan = planCommand(commandLine);
    if (plan.error)
        return *plan.error;
    LaunchRequest request;
    request.argv = std::move(plan.argv);
    request.directory = currentHostDirectory();
    request.environment = dosEnvironment();
    request.show = show;
    request.module = std::move(plan.module);
    return launchProgram(request);
}
