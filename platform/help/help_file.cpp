#include "platform/help/help_file.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::help {

namespace {

// A help file is a manual, not a data set: a hundred thousand topics of a
// few lines each fit well within this, and anything far larger is not one.
constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isValidName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits "word rest" at the first run of blanks.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    return {text.substr(0, end), trim(text.substr(end))};
}

std::string expandTabs(std::string_view line) {
    if (line.find('\t') == std::string_view::npos)
        return std::string(line);
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            do
                out.push_back(' ');
            while (out.size() % 8 != 0);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

// The topics by name, without regard to case: an open-addressing table of
// the names' hashes and topic numbers, whose names are read from the topics
// themselves. A lookup touches one slot, mostly, and one topic, so that a
// manual of a hundred thousand topics resolves its links in a few reads each.
class NameIndex {
public:
    struct Named {
        int topic = -1;
        int line = 0;  // where the topic was given
    };

    Named find(std::string_view name, const std::vector<Topic>& topics) const {
        if (m_slots.empty())
            return {};
        const std::uint64_t hash = hashOf(name);
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot& slot = m_slots[at];
            if (slot.topic < 0)
                return {};
            if (slot.hash == hash && sameName(topics[static_cast<std::size_t>(slot.topic)].name, name))
                return Named{slot.topic, slot.line};
        }
    }

    // Adds a name that find() does not know yet.
    void add(std::string_view name, int topic, int line) {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(Slot{hashOf(name), topic, line});
        ++m_count;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        int topic = -1;  // -1 for a free slot
        int line = 0;
    };

    static std::uint64_t hashOf(std::string_view name) {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (char c : name) {
            hash ^= static_cast<unsigned char>(text::upperAscii(c));
            hash *= 1099511628211ull;
        }
        return hash;
    }

    std::size_t mask() const { return m_slots.size() - 1; }

    void place(const Slot& slot) {
        std::size_t at = slot.hash & mask();
        while (m_slots[at].topic >= 0)
            at = (at + 1) & mask();
        m_slots[at] = slot;
    }

    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& slot : old) {
            if (slot.topic >= 0)
                place(slot);
        }
    }

    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    std::size_t m_count = 0;
};

// A link as written, before the names are resolved.
struct PendingLink {
    int topic = 0;
    int sourceLine = 0;
    std::string name;
    bool hasOwnText = false;
    Link link;
};

class Parser {
public:
    ParseResult run(std::string_view text);

private:
    std::optional<HelpError> textLine(std::string_view raw);
    std::optional<HelpError> directive(std::string_view rest);
    HelpError fault(std::string message) const { return HelpError{m_line, std::move(message)}; }

    HelpFile m_file;
    bool m_seenHeader = false;
    int m_line = 0;
    NameIndex m_names;
    std::vector<PendingLink> m_links;
};

ParseResult Parser::run(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++m_line;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (raw.find('\0') != std::string_view::npos)
            return fault("the line holds a NUL byte; this is not a text file");

        std::optional<HelpError> error;
        if (raw.starts_with("@@"))
            error = textLine(raw.substr(1));
        else if (raw.starts_with("@"))
            error = directive(raw.substr(1));
        else
            error = textLine(raw);
        if (error)
            return *error;
    }

    m_line = 0;
    if (!m_seenHeader)
        return fault("the file does not begin with an @help line");
    if (m_file.topics.empty())
        return fault("the file holds no topic");

    // The links are in reading order, so those of one line come one after
    // the other: a title put in a link's place moves the later links of its
    // line by what it added, summed in `shift` as the line is walked.
    const PendingLink* previous = nullptr;
    int shift = 0;
    for (PendingLink& pending : m_links) {
        const int target = m_names.find(pending.name, m_file.topics).topic;
        if (target < 0)
            return HelpError{pending.sourceLine,
                             "a link leads to \"" + pending.name + "\", which is no topic of the file"};
        pending.link.target = target;
        if (!previous || previous->topic != pending.topic || previous->link.line != pending.link.line)
            shift = 0;
        previous = &pending;
        pending.link.column += shift;
        if (!pending.hasOwnText) {
            // A link without a text of its own shows its topic's title.
            Topic& topic = m_file.topics[static_cast<std::size_t>(pending.topic)];
            std::string& line = topic.lines[static_cast<std::size_t>(pending.link.line)];
            const std::string& title = m_file.topics[static_cast<std::size_t>(target)].title;
            line.replace(static_cast<std::size_t>(pending.link.column), static_cast<std::size_t>(pending.link.length),
                         title);
            shift += static_cast<int>(title.size()) - pending.link.length;
            pending.link.length = static_cast<int>(title.size());
        }
    }
    for (const PendingLink& pending : m_links)
        m_file.topics[static_cast<std::size_t>(pending.topic)].links.push_back(pending.link);
    return std::move(m_file);
}

std::optional<HelpError> Parser::directive(std::string_view rest) {
    auto [word, argument] = splitWord(rest);
    std::string keyword = text::upperAscii(word);
    if (keyword.starts_with(";"))
        return std::nullopt;
    if (keyword == "HELP") {
        if (m_seenHeader)
            return fault("a second @help line");
        if (argument.empty())
            return fault("@help needs the title of the file");
        m_seenHeader = true;
        m_file.title = std::string(argument);
        return std::nullopt;
    }
    if (!m_seenHeader)
        return fault("the file does not begin with an @help line");
    if (keyword == "TOPIC") {
        auto [name, title] = splitWord(argument);
        if (!isValidName(name))
            return fault("@topic needs a name of letters, digits, \"-\" and \"_\"");
        if (title.empty())
            return fault("topic \"" + std::string(name) + "\" has no title");
        if (const NameIndex::Named given = m_names.find(name, m_file.topics); given.topic >= 0)
            return fault("topic \"" + std::string(name) + "\" is given twice (first on line "
                         + std::to_string(given.line) + ")");
        m_names.add(name, static_cast<int>(m_file.topics.size()), m_line);
        m_file.topics.push_back(Topic{std::string(name), std::string(title), {}, {}});
        return std::nullopt;
    }
    return fault("unknown directive \"@" + std::string(word) + "\"");
}

std::optional<HelpError> Parser::textLine(std::string_view raw) {
    std::string line = expandTabs(raw);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    if (m_file.topics.empty()) {
        if (trim(line).empty())
            return std::nullopt;
        return m_seenHeader ? fault("text before the first @topic line")
                            : fault("the file does not begin with an @help line");
    }

    Topic& topic = m_file.topics.back();
    int topicIndex = static_cast<int>(m_file.topics.size()) - 1;
    int lineIndex = static_cast<int>(topic.lines.size());
    std::string shown;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line.compare(i, 3, "\\[[") == 0) {
            shown += "[[";
            i += 3;
            continue;
        }
        if (line.compare(i, 2, "[[") != 0) {
            // Plain text up to the next place where a link may begin.
            std::size_t special = line.find_first_of("[\\", i + 1);
            if (special == std::string::npos)
                special = line.size();
            shown.append(line, i, special - i);
            i = special;
            continue;
        }
        std::size_t close = line.find("]]", i + 2);
        if (close == std::string::npos)
            return fault("a link is not closed with ]]");
        std::string_view inner(line.data() + i + 2, close - i - 2);
        std::string_view name = inner;
        std::string_view text;
        bool hasOwnText = false;
        if (std::size_t bar = inner.find('|'); bar != std::string_view::npos) {
            name = inner.substr(0, bar);
            text = inner.substr(bar + 1);
            hasOwnText = true;
        }
        name = trim(name);
        if (!isValidName(name))
            return fault("a link needs the name of a topic");
        if (hasOwnText && text.empty())
            return fault("the link to \"" + std::string(name) + "\" has an empty text");
        // A link without its own text holds its name until the titles are known.
        std::string_view placeholder = hasOwnText ? text : name;
        PendingLink pending;
        pending.topic = topicIndex;
        pending.sourceLine = m_line;
        pending.name = std::string(name);
        pending.hasOwnText = hasOwnText;
        pending.link = Link{lineIndex, static_cast<int>(shown.size()), static_cast<int>(placeholder.size()), 0};
        m_links.push_back(std::move(pending));
        shown += placeholder;
        i = close + 2;
    }
    topic.lines.push_back(std::move(shown));
    return std::nullopt;
}

}  // namespace

int HelpFile::find(std::string_view name) const {
    for (std::size_t i = 0; i < topics.size(); ++i) {
        if (sameName(topics[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

ParseResult parseHelpFile(std::string_view text) {
    ParseResult result = Parser().run(text);
    if (auto* file = std::get_if<HelpFile>(&result)) {
        // Blank lines at the end of a topic only push its text apart from the next.
        for (Topic& topic : file->topics) {
            while (!topic.lines.empty() && topic.lines.back().empty())
                topic.lines.pop_back();
        }
    }
    return result;
}

ParseResult loadHelpFile(const std::string& hostPath) {
    // O_NONBLOCK, so that a named pipe nobody writes cannot hold the viewer
    // in its open; only a regular file is read.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return HelpError{0, errno == ENOENT || errno == ENOTDIR
                                ? "the file does not exist"
                                : std::string("the file cannot be opened (") + std::strerror(errno) + ")"};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return HelpError{0, "it is no regular file"};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    if (st.st_size > 0)
        text.reserve(std::min(static_cast<std::size_t>(st.st_size), MaxFileSize));
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            return HelpError{0, std::string("the file cannot be read (") + std::strerror(error) + ")"};
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<std::size_t>(got) > MaxFileSize) {
            ::close(fd);
            return HelpError{0, "the file is too large to be a help file"};
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return parseHelpFile(text);
}

std::string describeError(const HelpError& error, std::string_view shownName) {
    std::string text = "Cannot show the help file " + std::string(shownName) + ": ";
    if (error.line > 0)
        text += "line " + std::to_string(error.line) + ": ";
    text += error.message + ".";
    return text;
}

}  // namespace platform::help
