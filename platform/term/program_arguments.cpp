#include "platform/term/program_arguments.h"

#include "platform/dos/prefix.h"
#include "platform/dos/short_names.h"
#include "platform/kernel/command_line.h"
#include "platform/text_case.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform::term {

namespace {

// A word with a "/" names a host file when the file is there, or when its
// directory is there and the "/" is more than a leading one: "/C" and "/TICK"
// are switches, "/home/me/new.ini" and "notes/new.txt" name files to be made.
bool namesHostPath(const std::string& word) {
    if (word.find('/') == std::string::npos)
        return false;
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(word, error);
    if (error)
        return false;
    if (std::filesystem::exists(path, error))
        return true;
    return word.find('/', 1) != std::string::npos && std::filesystem::is_directory(path.parent_path(), error);
}

// The DOS path of an existing host file, or of one to be made in an existing
// directory when its name is a short name as it stands.
std::optional<std::string> dosPathOf(const std::filesystem::path& host) {
    std::error_code error;
    if (std::filesystem::exists(host, error))
        return dos::dos_path_of_host(host);
    std::string name = host.filename().string();
    if (!dos::is_legal_short_name(name) || dos::is_device_name(name))
        return std::nullopt;
    auto directory = dos::dos_path_of_host(host.parent_path());
    if (!directory)
        return std::nullopt;
    std::string path = *directory;
    if (path.back() != '\\')
        path += '\\';
    return path + text::upperAscii(name);
}

}  // namespace

std::string moduleNameOf(const char* argv0) {
    std::string name = std::filesystem::path(argv0 ? argv0 : "").filename().string();
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    if (name.empty())
        name = "PROGRAM";
    return text::upperAscii(name);
}

std::string commandLineOf(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::string word : arguments) {
        if (namesHostPath(word))
            if (auto dos = dosPathOf(std::filesystem::absolute(word).lexically_normal()))
                word = *dos;
        if (word.empty() || word.find_first_of(" \t") != std::string::npos)
            word = '"' + word + '"';
        if (!line.empty())
            line += ' ';
        line += word;
    }
    return line;
}

}  // namespace platform::term
