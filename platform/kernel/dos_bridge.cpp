#include "platform/kernel/dos_bridge.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/kernel/command_line.h"

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// The entry of `directory` whose name equals `name` without regard to case,
// the exact name first.
std::optional<fs::path> findEntry(const fs::path& directory, std::string_view name) {
    std::error_code ec;
    fs::path exact = directory / std::string(name);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec)
        return exact;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringCase(it->path().filename().string(), name))
            return it->path();
    }
    return std::nullopt;
}

std::optional<fs::path> driveTarget(char letter) {
    std::string link = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) + ":";
    std::error_code ec;
    fs::path target = fs::canonical(prefixDirectory() / "dosdevices" / link, ec);
    if (ec || !fs::is_directory(target, ec))
        return std::nullopt;
    return target;
}

}  // namespace

fs::path prefixDirectory() {
    if (const char* prefix = std::getenv("PALVERN_PREFIX"); prefix && *prefix)
        return prefix;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return fs::path(config) / "palvern";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".config" / "palvern";
}

std::string windowsDirectoryDos() { return "C:\\WINDOWS"; }

fs::path windowsDirectoryHost() {
    if (auto host = hostPathOfDos(windowsDirectoryDos()))
        return *host;
    return prefixDirectory() / "drive_c" / "WINDOWS";
}

// FIXME: resolves without the alias table; to be replaced by the DOS file
// services' own resolution.
std::optional<fs::path> hostPathOfDos(std::string_view dosPath) {
    std::string path(dosPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    fs::path base;
    std::string rest;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        auto target = driveTarget(path[0]);
        if (!target)
            return std::nullopt;
        base = *target;
        rest = path.substr(2);
        if (!rest.empty() && rest[0] != '\\')
            base = currentHostDirectory();
    } else if (!path.empty() && path[0] == '\\') {
        auto target = driveTarget('c');
        if (!target)
            return std::nullopt;
        base = *target;
        rest = path;
    } else {
        base = currentHostDirectory();
        rest = path;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('\\', start);
        if (slash == std::string::npos)
            slash = rest.size();
        if (slash > start)
            parts.push_back(rest.substr(start, slash - start));
        start = slash + 1;
    }
    fs::path current = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".")
            continue;
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        auto entry = findEntry(current, part);
        bool last = i + 1 == parts.size();
        if (!entry) {
            if (!last)
                return std::nullopt;
            return current / toLowerAscii(part);
        }
        std::error_code ec;
        if (!last && !fs::is_directory(*entry, ec))
            return std::nullopt;
        current = *entry;
    }
    return current;
}

std::string dosPathOfHost(const fs::path& hostPath) {
    std::string path = hostPath.string();
    std::string dos = "Z:";
    for (char c : path)
        dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (dos.size() == 2)
        dos += '\\';
    return dos;
}

fs::path currentHostDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

// FIXME: a small reader of its own until the profile services are linked.
std::string systemSetting(std::string_view section, std::string_view key, std::string_view fallback) {
    std::ifstream in(windowsDirectoryHost() / "SYSTEM.INI");
    if (!in) {
        auto found = findEntry(windowsDirectoryHost(), "SYSTEM.INI");
        if (found)
            in.open(*found);
    }
    std::string line;
    bool inSection = false;
    bool sectionSeen = false;
    while (std::getline(in, line)) {
        std::string text = trim(line);
        if (!text.empty() && text[0] == '[') {
            if (sectionSeen && inSection)
                break;
            auto close = text.find(']');
            inSection = close != std::string::npos && equalsIgnoringCase(trim(text.substr(1, close - 1)), section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        auto equals = text.find('=');
        if (equals == std::string::npos || !equalsIgnoringCase(trim(text.substr(0, equals)), key))
            continue;
        std::string value = trim(text.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value.empty() ? std::string(fallback) : value;
    }
    return std::string(fallback);
}

}  // namespace platform::kernel
