#include "platform/kernel/exec.h"

#include <system_error>

#include "platform/kernel/command_line.h"
#include "platform/kernel/dos_bridge.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/launcher.h"
#include "platform/text_case.h"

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

// Characters that mean something to sh. The DOS view gives every host name
// that holds one an alias, so a word with one is shell text, not a path.
bool holdsShellCharacter(std::string_view word) {
    return word.find_first_of("$`'()&;#[]\"<>|*?") != std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A word that gives a drive or a directory: "C:\X", "C:X", "SUB\X", ".\X".
bool isExplicitDosPath(std::string_view word) {
    return word.find('\\') != std::string_view::npos || (word.size() >= 2 && word[1] == ':');
}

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

// The argument a OneName span gives: the host path of its file (also one
// that does not exist yet), never text a program could take for an option.
std::string oneNameArgument(std::string_view name) {
    if (auto host = hostPathOfDos(name))
        return host->lexically_normal().string();
    return "./" + std::string(name);
}

// The arguments after the program word, `from` on: the owner's text and the
// Name and Words spans split at blanks as a DOS command line is, each
// OneName span a single argument.
void appendArguments(std::vector<std::string>& argv, const CommandText& command, std::size_t from) {
    const std::string_view text = command.text();
    std::size_t position = from;
    for (const CommandSpan& span : command.spans()) {
        if (span.kind != CommandSpanKind::OneName || span.end <= position)
            continue;
        const std::size_t begin = std::max(span.begin, position);
        appendArguments(argv, text.substr(position, begin - position));
        argv.push_back(oneNameArgument(text.substr(begin, span.end - begin)));
        position = span.end;
    }
    appendArguments(argv, text.substr(std::min(position, text.size())));
}

bool isCommandSwitch(const CommandWord& word) { return !word.quoted && text::equalsNoCase(word.text, "/c"); }

bool isInterpreter(std::string_view word) {
    auto lookup = findProgram(word);
    return lookup.program && lookup.program->kind == ProgramKind::Interpreter;
}

// Builds a line for sh from the owner's text and the inserted spans,
// keeping track of the quotes the owner's text has open, so that inserted
// text is written the way that place of the line reads it.
class ShellLineBuilder {
public:
    explicit ShellLineBuilder(std::string_view text) : m_text(text) {}

    // The owner's text: as written, except an explicit DOS path that
    // stands alone outside quotes, and the program word.
    void own(std::size_t begin, std::size_t end) {
        std::string_view region = m_text.substr(begin, end - begin);
        std::size_t position = 0;
        for (const CommandWord& word : splitCommandWords(region)) {
            feed(region.substr(position, word.begin - position));
            std::string_view written = region.substr(word.begin, word.end - word.begin);
            std::optional<std::string> replacement;
            if (m_quote == Quote::None && standsAlone(begin + word.begin, begin + word.end)) {
                if (m_programWordPending)
                    replacement = programCommand(word.text);
                if (!replacement && isExplicitDosPath(word.text) && !holdsShellCharacter(word.text))
                    if (auto host = translateArgument(word.text))
                        replacement = shellQuote(*host);
            }
            m_programWordPending = false;
            if (replacement)
                m_line += *replacement;
            else
                feed(written);
            position = word.end;
        }
        feed(region.substr(position));
    }

    // Text the program inserted.
    void inserted(CommandSpanKind kind, std::size_t begin, std::size_t end) {
        std::string_view text = m_text.substr(begin, end - begin);
        // A backslash of the owner's just before would take the first
        // character of the insertion away from its quoting; sh drops a
        // backslash and a line feed together, so the two cancel out.
        if (m_escaped) {
            m_line += '\n';
            m_escaped = false;
        }
        if (kind == CommandSpanKind::OneName) {
            word(kind, text, begin == m_firstWord);
            return;
        }
        std::size_t i = 0;
        while (i < text.size()) {
            if (isBlank(text[i])) {
                writeInside(text.substr(i, 1));
                ++i;
                continue;
            }
            std::size_t wordEnd = i;
            while (wordEnd < text.size() && !isBlank(text[wordEnd]))
                ++wordEnd;
            word(kind, text.substr(i, wordEnd - i), begin + i == m_firstWord);
            i = wordEnd;
        }
    }

    void setFirstWord(std::size_t at) { m_firstWord = at; }
    std::string take() { return std::move(m_line); }

private:
    enum class Quote { None, Single, Double };

    bool standsAlone(std::size_t begin, std::size_t end) const {
        bool before = begin == m_firstWord || isBlank(m_text[begin - 1]);
        bool after = end == m_text.size() || isBlank(m_text[end]);
        return before && after;
    }

    std::optional<std::string> programCommand(std::string_view word) const {
        auto lookup = findProgram(word);
        if (lookup.program && lookup.program->renamed)
            return quotedCommand(lookup.program->argv);
        return std::nullopt;
    }

    void word(CommandSpanKind kind, std::string_view word, bool programWord) {
        std::optional<std::string> command;
        if (programWord && m_quote == Quote::None)
            command = programCommand(word);
        m_programWordPending = false;
        if (command) {
            m_line += *command;
            return;
        }
        std::string value(word);
        if (kind == CommandSpanKind::OneName)
            value = oneNameArgument(word);
        else if (kind == CommandSpanKind::Name || isExplicitDosPath(word))
            if (auto host = translateArgument(word))
                value = *host;
        if (m_quote == Quote::None)
            m_line += shellQuote(value);
        else
            writeInside(value);
    }

    // Text written inside the owner's quotes, escaped for them; outside any
    // quotes a blank between inserted words.
    void writeInside(std::string_view text) {
        for (char c : text) {
            if (m_quote == Quote::Single && c == '\'')
                m_line += "'\\''";
            else if (m_quote == Quote::Double && (c == '"' || c == '\\' || c == '$' || c == '`'))
                (m_line += '\\') += c;
            else
                m_line += c;
        }
    }

    // The owner's text, written as it is, with the quotes it opens and
    // closes followed.
    void feed(std::string_view text) {
        for (char c : text) {
            m_line += c;
            if (m_escaped) {
                m_escaped = false;
                continue;
            }
            if (c == '\\' && m_quote != Quote::Single)
                m_escaped = true;
            else if (c == '\'' && m_quote != Quote::Double)
                m_quote = m_quote == Quote::Single ? Quote::None : Quote::Single;
            else if (c == '"' && m_quote != Quote::Single)
                m_quote = m_quote == Quote::Double ? Quote::None : Quote::Double;
        }
    }

    std::string_view m_text;
    std::string m_line;
    Quote m_quote = Quote::None;
    bool m_escaped = false;
    bool m_programWordPending = true;
    std::size_t m_firstWord = 0;
};

}  // namespace

std::optional<std::string> translateArgument(std::string_view word) {
    if (word.empty() || word.front() == '-' || word == "." || word == ".." || holdsNonNameCharacter(word))
        return std::nullopt;
    auto host = hostPathOfDos(word);
    if (!host)
        return std::nullopt;
    std::error_code ec;
    bool exists = fs::symlink_status(*host, ec).type() != fs::file_type::not_found && !ec;
    if (!exists && !(isExplicitDosPath(word) && fs::is_directory(host->parent_path(), ec)))
        return std::nullopt;
    return host->lexically_normal().string();
}

std::string shellLineFor(const CommandText& command, std::size_t from) {
    const std::string& text = command.text();
    from = std::min(from, text.size());
    while (from < text.size() && isBlank(text[from]))
        ++from;
    ShellLineBuilder builder(text);
    builder.setFirstWord(from);
    std::size_t position = from;
    for (const CommandSpan& span : command.spans()) {
        if (span.end <= position)
            continue;
        std::size_t begin = std::max(span.begin, position);
        builder.own(position, begin);
        builder.inserted(span.kind, begin, span.end);
        position = span.end;
    }
    builder.own(position, text.size());
    return builder.take();
}

CommandPlan planCommand(const CommandText& command, ProgramSearch search) {
    CommandPlan plan;
    const std::string& text = command.text();
    auto words = splitCommandWords(text);
    if (words.empty()) {
        plan.error = ExecFileNotFound;
        return plan;
    }
    auto lookup = findProgram(words[0].text, search);
    if (!lookup.program) {
        plan.error = lookup.error;
        return plan;
    }
    HostProgram& program = *lookup.program;
    plan.argv = program.argv;
    plan.module = program.module;
    if (program.kind == ProgramKind::Interpreter && words.size() >= 2 && isCommandSwitch(words[1])) {
        // "COMMAND.COM /c COMMAND.COM /c ..." is one interpreter: the inner
        // ones would otherwise reach sh as a file named "/c".
        std::size_t next = 2;
        while (next + 1 < words.size() && isCommandSwitch(words[next + 1]) && isInterpreter(words[next].text))
            next += 2;
        std::size_t from = next < words.size() ? words[next].begin : text.size();
        plan.argv.push_back("-c");
        plan.argv.push_back(shellLineFor(command, from));
        plan.description = text.substr(from);
    } else {
        appendArguments(plan.argv, command, words[0].end);
        plan.description = text;
    }
    while (!plan.description.empty() && isBlank(plan.description.back()))
        plan.description.pop_back();
    return plan;
}

}  // namespace platform::kernel

UINT WinExecCommand(const CommandText& command, UINT show) {
    using namespace platform::kernel;
    CommandPlan plan = planCommand(command);
    if (plan.error)
        return *plan.error;
    LaunchRequest request;
    request.argv = std::move(plan.argv);
    request.directory = currentHostDirectory();
    request.environment = dosEnvironment();
    request.show = show;
    request.module = std::move(plan.module);
    request.title = std::move(plan.description);
    auto started = launchProgram(request);
    return started ? started->value() : winExecError(started.error());
}

UINT WinExec(LPCSTR commandLine, UINT show) {
    if (!commandLine)
        return platform::kernel::ExecFileNotFound;
    return WinExecCommand(CommandText(commandLine), show);
}
