#include "platform/kernel/profile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/dos/paths.h"
#include "platform/dos/prefix.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_error.h"
#include "platform/result.h"
#include "platform/kernel/profile_file.h"

namespace platform::kernel {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool same_name(std::string_view a, std::string_view b)
{
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name of a section header line, or none for another line.
std::optional<std::string_view> section_name(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return trim(line);
}

// The key of a key line, or none for a comment or a line without "=".
std::optional<std::string_view> key_name(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, equals));
}

RenameFunction g_rename = &std::rename;
// How long a write waits for another task that holds the settings
// directory.
std::chrono::milliseconds g_lockWait{5000};

}  // namespace

std::chrono::milliseconds set_profile_lock_wait(std::chrono::milliseconds wait)
{
    return std::exchange(g_lockWait, wait);
}

RenameFunction set_profile_rename(RenameFunction rename)
{
    RenameFunction previous = g_rename;
    g_rename = rename ? rename : &std::rename;
    return previous;
}

ProfileText::ProfileText(std::string bytes) : m_bytes(std::move(bytes)) { split(); }

void ProfileText::split()
{
    m_lines.clear();
    std::size_t start = 0;
    while (start < m_bytes.size()) {
        const std::size_t newline = m_bytes.find('\n', start);
        Line line;
        line.start = start;
        if (newline == std::string::npos) {
            line.length = m_bytes.size() - start;
            line.terminator = 0;
            start = m_bytes.size();
        } else {
            const bool crlf = newline > start && m_bytes[newline - 1] == '\r';
            line.length = newline - start - (crlf ? 1 : 0);
            line.terminator = crlf ? 2 : 1;
            start = newline + 1;
        }
        m_lines.push_back(line);
    }
}

std::optional<std::pair<std::size_t, std::size_t>> ProfileText::find_section(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = section_name(content(m_lines[i]));
        if (!name || !same_name(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !section_name(content(m_lines[end])))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> ProfileText::find_key(std::size_t first, std::size_t last, std::string_view key) const
{
    for (std::size_t i = first + 1; i < last; ++i) {
        auto name = key_name(content(m_lines[i]));
        if (name && same_name(*name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::value(std::string_view section, std::string_view key) const
{
    auto range = find_section(section);
    if (!range)
        return std::nullopt;
    auto index = find_key(range->first, range->second, key);
    if (!index)
        return std::nullopt;
    const std::string_view line = content(m_lines[*index]);
    std::string_view text = trim(line.substr(line.find('=') + 1));
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

std::vector<std::string> ProfileText::keys(std::string_view section) const
{
    std::vector<std::string> result;
    auto range = find_section(section);
    if (!range)
        return result;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        auto name = key_name(content(m_lines[i]));
        if (name && !name->empty())
            result.emplace_back(*name);
    }
    return result;
}

std::vector<std::string> ProfileText::sections() const
{
    std::vector<std::string> result;
    for (const Line& line : m_lines) {
        if (auto name = section_name(content(line)))
            result.emplace_back(*name);
    }
    return result;
}

std::string ProfileText::line_end() const
{
    for (const Line& line : m_lines) {
        if (line.terminator)
            return line.terminator == 2 ? "\r\n" : "\n";
    }
    return "\r\n";
}

void ProfileText::replace_lines(std::size_t first, std::size_t last, const std::string& text)
{
    const std::size_t from = first < m_lines.size() ? m_lines[first].start : m_bytes.size();
    const std::size_t to = last < m_lines.size() ? m_lines[last].start : m_bytes.size();
    m_bytes.replace(from, to - from, text);
    split();
}

void ProfileText::set(std::string_view section, std::string_view key, const std::string* value)
{
    const std::string end = line_end();
    const std::string line = std::string(trim(key)) + "=" + (value ? *value : std::string()) + end;
    auto range = find_section(section);
    if (!range) {
        if (!value)
            return;
        std::string added;
        if (!m_bytes.empty()) {
            if (m_lines.back().terminator == 0)
                added += end;
            if (!trim(content(m_lines.back())).empty())
                added += end;
        }
        added.push_back('[');
        added.append(trim(section));
        added.push_back(']');
        added.append(end);
        added.append(line);
        m_bytes += added;
        split();
        return;
    }
    if (auto index = find_key(range->first, range->second, key)) {
        if (!value) {
            replace_lines(*index, *index + 1, std::string());
            return;
        }
        // The line's own end stays as it was.
        const Line& old = m_lines[*index];
        std::string replacement = line.substr(0, line.size() - end.size());
        replacement += old.terminator == 2 ? "\r\n" : old.terminator == 1 ? "\n" : "";
        replace_lines(*index, *index + 1, replacement);
        return;
    }
    if (!value)
        return;
    // After the section's last line that is not blank.
    std::size_t after = range->first;
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        if (!trim(content(m_lines[i])).empty())
            after = i;
    }
    std::string text = line;
    if (m_lines[after].terminator == 0) {
        m_bytes += end;
        split();
    }
    replace_lines(after + 1, after + 1, text);
}

void ProfileText::remove_section(std::string_view section)
{
    if (auto range = find_section(section))
        replace_lines(range->first, range->second, std::string());
}

namespace {

// The host file of a profile file name.
std::optional<std::string> profile_host_path(LPCSTR file)
{
    if (!file || !*file)
        return std::nullopt;
    const std::string_view name = file;
    if (name.find('/') != std::string_view::npos)
        return std::string(name);
    std::string dosPath(name);
    if (name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos)
        dosPath = std::string(platform::dos::kWindowsDirectory) + "\\" + dosPath;
    auto host = platform::dos::host_file(dosPath, platform::dos::PathKind::File);
    if (!host)
        return std::nullopt;
    return host->path.string();
}

// The whole file, or why it cannot be read.
Result<std::string> read_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return dos::host_error(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        close(fd);
        return error ? dos::host_error(error) : Error{DOS_ERROR_ACCESS_DENIED, 0};
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            return dos::host_error(error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

std::optional<ProfileText> read_profile(LPCSTR file)
{
    auto path = profile_host_path(file);
    if (!path)
        return std::nullopt;
    auto bytes = read_file(*path);
    if (!bytes)
        return std::nullopt;
    return ProfileText(std::move(*bytes));
}

int copy_text(const std::string& text, LPSTR buffer, int size)
{
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

// Names, each with its terminator, and one more at the end.
int copy_list(const std::vector<std::string>& names, LPSTR buffer, int size)
{
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    if (list.size() + 1 <= static_cast<std::size_t>(size)) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<int>(list.size());
    }
    std::memcpy(buffer, list.data(), static_cast<std::size_t>(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

bool holds_line_break(LPCSTR text)
{
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

// Holds the directory of a settings file while one write reads, changes and
// replaces the file, so that two tasks writing at once both keep their
// change. A holder that keeps it for longer than the wait is not waited for
// any longer: the write fails and the file stays as it was.
class DirectoryLock {
public:
    static Result<DirectoryLock> take(const std::string& file)
    {
        const std::size_t slash = file.rfind('/');
        const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
        DirectoryLock lock(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (lock.m_fd < 0)
            return dos::host_error(errno);
        const auto deadline = std::chrono::steady_clock::now() + g_lockWait;
        for (;;) {
            if (flock(lock.m_fd, LOCK_EX | LOCK_NB) == 0)
                return lock;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return dos::host_error(errno);
            if (std::chrono::steady_clock::now() >= deadline)
                return Error{DOS_ERROR_SHARING_VIOLATION, EWOULDBLOCK};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~DirectoryLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    DirectoryLock(DirectoryLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    explicit DirectoryLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

// Writes `bytes` to a sibling temporary file and renames it over `path`.
Status replace_file(const std::string& path, const std::string& bytes, const struct stat* old)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return dos::host_error(errno);
    int failure = 0;
    std::size_t done = 0;
    while (!failure && done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            failure = put < 0 ? errno : ENOSPC;
        else
            done += static_cast<std::size_t>(put);
    }
    if (!failure) {
        mode_t mode;
        if (old) {
            mode = old->st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(fd, mode) != 0)
            failure = errno;
    }
    if (!failure && old) {
        // The DOS attributes of the file go with it; a file system without
        // extended attributes has none to carry.
        char attributes[64];
        const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", attributes, sizeof attributes);
        if (length > 0)
            (void)fsetxattr(fd, "user.DOSATTRIB", attributes, static_cast<std::size_t>(length), 0);
    }
    if (!failure && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && g_rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure) {
        unlink(temporary.c_str());
        return dos::host_error(failure);
    }
    return ok_status();
}

// Sets or deletes `key` (or the whole section for a null key) in the host
// file `path`, under the directory's lock.
Status write_profile(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR value)
{
    std::error_code ec;
    // A link to the settings file stays a link: the file it names is
    // replaced.
    std::string target = path;
    if (std::filesystem::is_symlink(target, ec)) {
        auto resolved = std::filesystem::canonical(target, ec);
        if (ec)
            return dos::host_error(ec.value());
        target = resolved.string();
    }
    auto lock = DirectoryLock::take(target);
    if (!lock)
        return lock.error();
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    std::string bytes;
    if (exists) {
        // Read-only in the DOS sense: no owner write permission.
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))
            return Error{DOS_ERROR_ACCESS_DENIED, 0};
        auto old = read_file(target);
        if (!old)
            return old.error();
        bytes = std::move(*old);
    } else if (errno != ENOENT) {
        return dos::host_error(errno);
    }
    ProfileText text(bytes);
    if (!key) {
        text.remove_section(section);
    } else {
        std::string newValue = value ? value : "";
        text.set(section, key, value ? &newValue : nullptr);
    }
    if (exists && text.bytes() == bytes)
        return ok_status();
    return replace_file(target, text.bytes(), exists ? &st : nullptr);
}

}  // namespace

}  // namespace platform::kernel

using platform::kernel::ProfileText;

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file)
{
    if (!buffer || size <= 0)
        return 0;
    auto profile = platform::kernel::read_profile(file);
    if (!section)
        return platform::kernel::copy_list(profile ? profile->sections() : std::vector<std::string>(), buffer, size);
    if (!key)
        return platform::kernel::copy_list(profile ? profile->keys(section) : std::vector<std::string>(), buffer, size);
    if (profile) {
        if (auto value = profile->value(section, key))
            return platform::kernel::copy_text(*value, buffer, size);
    }
    std::string fallback = def ? def : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.pop_back();
    return platform::kernel::copy_text(fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file)
{
    if (!section || !key)
        return static_cast<UINT>(def);
    auto profile = platform::kernel::read_profile(file);
    if (!profile)
        return static_cast<UINT>(def);
    auto value = profile->value(section, key);
    if (!value || value->empty())
        return static_cast<UINT>(def);
    std::size_t at = 0;
    bool negative = false;
    if (at < value->size() && ((*value)[at] == '-' || (*value)[at] == '+')) {
        negative = (*value)[at] == '-';
        ++at;
    }
    unsigned number = 0;
    for (; at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9'; ++at)
        number = (number * 10 + static_cast<unsigned>((*value)[at] - '0')) & 0xFFFF;
    if (negative)
        number = (0x10000 - number) & 0xFFFF;
    // A 16-bit value, widened with its sign.
    return static_cast<UINT>(static_cast<int>(static_cast<std::int16_t>(number)));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!section)
        return (!key && !value) ? TRUE : FALSE;
    using platform::kernel::holds_line_break;
    if (holds_line_break(section) || holds_line_break(key) || holds_line_break(value))
        return FALSE;
    if (std::strchr(section, ']') || (key && std::strchr(key, '=')))
        return FALSE;
    auto path = platform::kernel::profile_host_path(file);
    if (!path)
        return FALSE;
    return platform::kernel::write_profile(*path, section, key, value) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size)
{
    return GetPrivateProfileString(section, key, def, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetPrivateProfileInt(section, key, def, "WIN.INI"); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
