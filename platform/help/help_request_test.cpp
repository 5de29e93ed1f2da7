#include "platform/help/help_request.h"
#include "tests/support/test_prefix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace platform::help {
namespace {

namespace fs = std::filesystem;

class HelpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefix.emplace("helprequest");
        m_dir = m_prefix->root() / "requests";
        fs::create_directories(m_dir);
    }
    void TearDown() override { m_prefix.reset(); }

    std::optional<TestPrefix> m_prefix;
    fs::path m_dir;
};

TEST_F(HelpRequestTest, AWrittenRequestIsTakenOnceAndWhole) {
    fs::path path = m_dir / "winhelp.request";
    EXPECT_FALSE(takeRequest(path));

    ASSERT_TRUE(writeRequest(path, HelpRequest{HelpRequest::Kind::Index, "C:\\WINDOWS\\PALVERN.HLP"}));
    std::optional<HelpRequest> taken = takeRequest(path);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->kind, HelpRequest::Kind::Index);
    EXPECT_EQ(taken->file, "C:\\WINDOWS\\PALVERN.HLP");
    EXPECT_FALSE(takeRequest(path));
    // Nothing is left behind: no temporary and no claimed file.
    EXPECT_TRUE(fs::is_empty(m_dir));

    ASSERT_TRUE(writeRequest(path, HelpRequest{HelpRequest::Kind::Quit, {}}));
    taken = takeRequest(path);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->kind, HelpRequest::Kind::Quit);
}

TEST_F(HelpRequestTest, StaleAndMalformedRequestsAreDropped) {
    fs::path path = m_dir / "winhelp.request";
    ASSERT_TRUE(writeRequest(path, HelpRequest{HelpRequest::Kind::Index, "C:\\OLD.HLP"}));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    EXPECT_FALSE(takeRequest(path));
    EXPECT_FALSE(fs::exists(path));

    std::ofstream(path) << "SHOW EVERYTHING\nC:\\X.HLP\n";
    EXPECT_FALSE(takeRequest(path));
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(HelpRequestTest, AnUnwritableDirectoryFailsTheWrite) {
    EXPECT_FALSE(writeRequest(m_dir / "missing" / "winhelp.request", HelpRequest{}));
}

TEST_F(HelpRequestTest, ARequestIsNeverWrittenThroughALinkNorTakenFromAnotherUser) {
    fs::path path = m_dir / "winhelp.request";
    fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "untouched";
    fs::path temporary = path;
    temporary += ".new" + std::to_string(::getpid());
    fs::create_symlink(victim, temporary);
    ASSERT_TRUE(writeRequest(path, HelpRequest{HelpRequest::Kind::Index, "C:\\A.HLP"}));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
    ASSERT_TRUE(takeRequest(path));

    // A request file that is a link, or another user's file, is no request.
    std::ofstream(m_dir / "planted") << "QUIT\n\n";
    fs::create_symlink(m_dir / "planted", path);
    EXPECT_FALSE(takeRequest(path));
    if (::geteuid() == 0) {
        ASSERT_TRUE(writeRequest(path, HelpRequest{HelpRequest::Kind::Quit, {}}));
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(takeRequest(path));
    }
}

}  // namespace
}  // namespace platform::help
