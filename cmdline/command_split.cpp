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

void AppendNames(std::string_view text, bool quoted, std::vector<std::string>& names) {
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(kNameSeparators, at);
        if (at == std::string_view::npos)
            break;
        if (quoted && text[at] == '"') {
            const std::size_t closing = text.find('"', at + 1);
            const std::size_t end = closing == std::string_view::npos ? text.size() : closing;
            if (end > at + 1)
                names.emplace_back(text.substr(at + 1, end - at - 1));
            at = end == text.size() ? end : end + 1;
            continue;
        }
        std::size_t end = text.find_first_of(kNameSeparators, at);
        if (end == std::string_view::npos)
            end = text.size();
        names.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

TypedCommand SplitTypedCommand(std::string_view text, bool quotedNames) {
    TypedCommand command;
    command.QuotedNames = quotedNames;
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
    AppendNames(command.Rest, command.QuotedNames, names);
    return names;
}

std::string RestAsOneName(const TypedCommand& command) {
    const std::string& rest = command.Rest;
    if (!command.QuotedNames || rest.empty() || rest[0] != '"')
        return rest;
    const std::size_t closing = rest.find('"', 1);
    return rest.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
}

std::vector<std::string> RestNames(const TypedCommand& command) {
    std::vector<std::string> names;
    AppendNames(command.Rest, command.QuotedNames, names);
    return names;
}
