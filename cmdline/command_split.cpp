#include "cmdline/command_split.h"

#include "platform/text_case.h"

namespace {

constexpr std::string_view kNameSeparators = " ,\r\t;";

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

std::size_t NextBlank(std::string_view text, std::size_t at) {
    const std::size_t blank = text.find(' ', at);
    return blank == std::string_view::npos ? text.size() : blank;
}

void AppendNames(std::string_view text, std::vector<std::string>& names) {
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(kNameSeparators, at);
        if (at == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(kNameSeparators, at);
        if (end == std::string_view::npos)
            end = text.size();
        names.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

TypedCommand SplitTypedCommand(std::string_view text) {
    TypedCommand command;
    std::size_t at = SkipBlanks(text, 0);
    std::size_t end = NextBlank(text, at);
    command.Verb = platform::text::upperAscii(text.substr(at, end - at));

    at = SkipBlanks(text, end);
    if (at < text.size() && text[at] == '"') {
        ++at;
        end = text.find('"', at);
        if (end == std::string_view::npos)
            end = text.size();
        command.First = std::string(text.substr(at, end - at));
        if (end < text.size())
            ++end;  // the closing quote
    } else {
        end = NextBlank(text, at);
        command.First = std::string(text.substr(at, end - at));
    }

    at = SkipBlanks(text, end);
    command.Rest = std::string(text.substr(at));
    return command;
}

std::vector<std::string> CommandNames(const TypedCommand& command) {
    std::vector<std::string> names;
    if (!command.First.empty())
        names.push_back(command.First);
    AppendNames(command.Rest, names);
    return names;
}

std::vector<std::string> RestNames(const TypedCommand& command) {
    std::vector<std::string> names;
    AppendNames(command.Rest, names);
    return names;
}
