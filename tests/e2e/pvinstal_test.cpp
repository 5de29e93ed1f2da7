// PVINSTAL end to end: the real installer, started from the distribution
// directory in a real tmux, installs into a temporary prefix; the installed
// PALVERN.EXE then starts.
#include "platform/text_case.h"
#include "tests/e2e/tmux_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PvinstalEndToEnd, InstallsFromTheDistributionDirectoryAndTheInstalledProgramStarts) {
    ASSERT_TRUE(haveTmux()) << "tmux is needed (scripts/packages.txt)";
    const fs::path build = buildDirectory();
    // The distribution directory is made here, so that the run never meets a
    // stale one.
    RunResult made = run({"cmake", "--build", build.string(), "--target", "dist"});
    ASSERT_EQ(made.status, 0) << made.output;
    const fs::path dist = build / "dist";
    for (const char* name : {"PALVERN.EXE", "PALVERN.INI", "PALVERN.HLP", "PVNOTES.WRI", "WINHELP.EXE"})
        ASSERT_TRUE(fs::exists(dist / name)) << name << " is missing from " << dist;

    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path windows = prefix / "drive_c" / "WINDOWS";
    fs::create_directories(windows);
    // The release notes go to a script that notes what it was asked to show.
    const fs::path notesScript = dir.path() / "notes.sh";
    const fs::path notesSeen = dir.path() / "notes-seen";
    {
        std::ofstream script(notesScript);
        script << "#!/bin/sh\necho \"$@\" > '" << notesSeen.string() << "'\n";
    }
    fs::permissions(notesScript, fs::perms::owner_all);
    {
        std::ofstream system(windows / "SYSTEM.INI");
        system << "[Programs]\nWRITE.EXE=" << notesScript.string() << "\n";
    }

    TmuxSession::Options options;
    options.cols = 100;
    options.rows = 35;
    options.env["PALVERN_PREFIX"] = prefix.string();
    options.env["HOME"] = dir.path().string();
    // The notes' window closes when the script ends, back to the installer.
    options.extraConfig = "set -g remain-on-exit off\n";
    const std::string command = "cd '" + dist.string() + "' && ../pvinstal; echo \"exit $?\"; exec cat";
    TmuxSession tmux(command, options);
    ASSERT_TRUE(tmux.started());

    ASSERT_TRUE(tmux.waitForText("Palvern v2.0 Installation Program")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("C:\\WINDOWS")) << tmux.capture();
    tmux.sendKeys({"Enter"});  // "&Proceed", the default button
    ASSERT_TRUE(tmux.waitForText("Finished!")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("Palvern has been installed successfully."), std::string::npos);
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText("exit 0")) << tmux.capture();

    for (const char* name : {"palvern.exe", "palvern.ini", "palvern.hlp"}) {
        const fs::path installed = windows / name;
        ASSERT_TRUE(fs::exists(installed)) << name;
        const std::string upper = platform::text::upperAscii(name);
        EXPECT_EQ(fs::file_size(installed), fs::file_size(dist / upper)) << name;
        // DOS keeps times in two-second steps.
        struct stat source {};
        struct stat copy {};
        ASSERT_EQ(::stat((dist / upper).c_str(), &source), 0);
        ASSERT_EQ(::stat(installed.c_str(), &copy), 0);
        EXPECT_EQ(copy.st_mtime / 2, source.st_mtime / 2) << name;
    }
    EXPECT_NE(fs::status(windows / "palvern.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(readText(notesSeen).find("PVNOTES.WRI"), std::string::npos) << readText(notesSeen);

    // The installed program runs as the first program of its session.
    TmuxSession palvern("'" + (windows / "palvern.exe").string() + "'", options);
    ASSERT_TRUE(palvern.started());
    EXPECT_TRUE(palvern.waitForText("Palvern 2.10a")) << palvern.capture();
}

}  // namespace
}  // namespace e2e
