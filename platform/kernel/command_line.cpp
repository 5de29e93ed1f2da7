#include "platform/kernel/command_line.h"

namespace platform::kernel {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<CommandWord> splitCommandWords(std::string_view line) {
    std::vector<CommandWord> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        CommandWord word;
        word.begin = i;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !isBlank(line[i]))) {
            if (line[i] == '"') {
                inQuotes = !inQuotes;
                word.quoted = true;
            } else {
                word.text += line[i];
            }
            ++i;
        }
        word.end = i;
        words.push_back(std::move(word));
    }
    return words;
}

ProgramAndRest splitProgramWord(std::string_view line) {
    ProgramAndRest result;
    auto words = splitCommandWords(line);
    if (words.empty())
        return result;
    result.program = words.front();
    std::size_t restBegin = result.program.end;
    while (restBegin < line.size() && isBlank(line[restBegin]))
        ++restBegin;
    result.rest = std::string(line.substr(restBegin));
    return result;
}

std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::vector<std::string> splitHostCommand(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    std::size_t i = 0;
    while (i < command.size()) {
        char c = command[i];
        if (isBlank(c) || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            std::size_t close = command.find('\'', i + 1);
            if (close == std::string_view::npos)
                close = command.size();
            word.append(command.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '"') {
            ++i;
            while (i < command.size() && command[i] != '"') {
                if (command[i] == '\\' && i + 1 < command.size()
                    && (command[i + 1] == '"' || command[i + 1] == '\\' || command[i + 1] == '$'
                        || command[i + 1] == '`'))
                    ++i;
                word += command[i++];
            }
            ++i;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[i + 1];
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace platform::kernel
