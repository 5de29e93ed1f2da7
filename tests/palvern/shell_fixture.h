// A private prefix for one test: a temporary directory that PALVERN_PREFIX
// names while the test runs, with the layer's services set up afresh on it.
// Nothing outside it is touched, and it is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/dos/prefix.h"

class TestPrefix {
public:
    TestPrefix()
    {
        char pattern[] = "/tmp/palvern-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_root = made ? made : "/tmp/palvern-shell-fallback";
        const char* old = std::getenv("PALVERN_PREFIX");
        if (old)
            m_oldPrefix = old;
        m_hadPrefix = old != nullptr;
        setenv("PALVERN_PREFIX", (m_root / "prefix").c_str(), 1);
        platform::dos::reset_services();
    }

    ~TestPrefix()
    {
        platform::dos::reset_services();
        if (m_hadPrefix)
            setenv("PALVERN_PREFIX", m_oldPrefix.c_str(), 1);
        else
            unsetenv("PALVERN_PREFIX");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    TestPrefix(const TestPrefix&) = delete;
    TestPrefix& operator=(const TestPrefix&) = delete;

    // A scratch directory of the test, outside the prefix.
    const std::filesystem::path& root() const { return m_root; }

    // Writes a file (host path) with the given bytes.
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_root;
    std::string m_oldPrefix;
    bool m_hadPrefix = false;
};
