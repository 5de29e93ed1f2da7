// The faults that could lose data, one table: each row runs a real command of
// a running Palvern on file systems of its own (a small tmpfs for the drive
// that is worked on, a tiny one that fills up), and after each row the whole
// fixture tree (paths, types, sizes, modes, contents, link targets) must be
// what it was before, except for the row's own changes.
//
// It runs as root, which may mount; without root, or where no tmpfs can be
// mounted, it is skipped with the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "resources/PALVERN.H"
#include "tests/palvern/filepanel_fixture.h"
#include "tests/support/data_ranges.h"
#include "tests/support/without_root_powers.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::BoxKind;
using platform::headless::SeenBox;

constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
constexpr std::int64_t kSparseSize = 5 * kGiB;

// ---- A snapshot of a tree ------------------------------------------------------------

struct Entry {
    char type = '?';  // f file, d directory, l link, o anything else
    std::int64_t size = 0;
    mode_t mode = 0;
    std::int64_t mtime = 0;
    ino_t inode = 0;  // a file's, so that a name given another file shows
    nlink_t links = 0;
    std::uint64_t hash = 0;  // of a file's contents
    std::string target;      // of a link

    friend bool operator==(const Entry&, const Entry&) = default;
};

std::string Describe(const Entry& e) {
    std::ostringstream text;
    text << e.type << " size " << e.size << " mode " << std::oct << (e.mode & 07777) << std::dec << " mtime " << e.mtime
         << " inode " << e.inode << " links " << e.links << " hash " << std::hex << e.hash << std::dec;
    if (!e.target.empty())
        text << " -> " << e.target;
    return text.str();
}

// The contents of a file as a hash that does not depend on where its holes
// are: each aligned block that holds anything but zeros counts, with its
// offset; only the parts the file system has data for are read, so a file
// of gigabytes with a few blocks written is hashed at once.
std::uint64_t ContentsHash(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    constexpr off_t kBlock = 64 * 1024;
    std::vector<char> block(static_cast<std::size_t>(kBlock));
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&hash](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ULL;
        }
    };
    off_t next = 0;  // two ranges may meet in one block, which counts once
    for (const auto& [data, hole] : DataRanges(path)) {
        for (off_t start = std::max(next, data / kBlock * kBlock); start < hole; start += kBlock) {
            next = start + kBlock;
            const ssize_t got = pread(fd, block.data(), block.size(), start);
            if (got <= 0)
                break;
            const auto used = static_cast<std::size_t>(got);
            if (std::all_of(block.begin(), block.begin() + static_cast<long>(used), [](char c) { return c == 0; }))
                continue;
            mix(&start, sizeof start);
            mix(block.data(), used);
        }
    }
    close(fd);
    return hash;
}

using Snapshot = std::map<std::string, Entry>;  // by path below the roots' parent

void Take(const fs::path& base, const fs::path& at, Snapshot& into) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0)
        return;
    Entry e;
    e.mode = st.st_mode;
    if (S_ISREG(st.st_mode)) {
        e.type = 'f';
        e.size = st.st_size;
        e.mtime = st.st_mtime;
        e.inode = st.st_ino;
        e.links = st.st_nlink;
        e.hash = ContentsHash(at);
    } else if (S_ISLNK(st.st_mode)) {
        e.type = 'l';
        e.target = fs::read_symlink(at).string();
    } else if (S_ISDIR(st.st_mode)) {
        e.type = 'd';
    } else {
        e.type = 'o';
    }
    into[at.lexically_relative(base).string()] = e;
    if (e.type == 'd') {
        for (const auto& child : fs::directory_iterator(at))
            Take(base, child.path(), into);
    }
}

// What differs between the expected and the actual tree, one line a path.
std::string Differences(const Snapshot& expected, const Snapshot& actual) {
    std::string text;
    for (const auto& [path, entry] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end())
            text += "\n  gone:    " + path + " (" + Describe(entry) + ")";
        else if (!(found->second == entry))
            text += "\n  changed: " + path + " from " + Describe(entry) + " to " + Describe(found->second);
    }
    for (const auto& [path, entry] : actual) {
        if (!expected.count(path))
            text += "\n  new:     " + path + " (" + Describe(entry) + ")";
    }
    return text;
}

// ---- The fixture ------------------------------------------------------------------------

// A tmpfs mounted on a directory of the test's own, taken off again (lazily,
// so that nothing open in it holds the test) when the test ends.
class Mount {
public:
    Mount(const fs::path& at, const std::string& options) : m_at(at) {
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0)
            m_mounted = true;
        else
            m_error = std::strerror(errno);
    }
    ~Mount() {
        if (m_mounted)
            umount2(m_at.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_error;
};

const char* const kSafeCopy = "Palvern SAFE File Copy";
const char* const kMoveOne = "Palvern Move One File";

class FaultMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "the fault matrix mounts its own small file systems, which needs root";
        roomy.emplace(prefix.root() / "roomy", "size=64m");
        full.emplace(prefix.root() / "full", "size=256k");
        if (!roomy->mounted() || !full->mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here: " << roomy->error() << full->error();

        disk = prefix.root() / "roomy" / "disk";
        work = disk / "work";
        fs::create_directories(work);
        fs::create_directories(disk / "dest");
        prefix.link('d', disk.string());
        prefix.link('g', (prefix.root() / "full").string());
        prefix.link('h', work.string());  // a second drive letter for the work directory

        TestPrefix::write(work / "notes.txt", "the notes");
        TestPrefix::write(work / "Quarterly Report.txt", "the report");
        fs::create_symlink("notes.txt", work / "link.txt");
        link((work / "notes.txt").c_str(), (work / "hard.txt").c_str());
        TestPrefix::write(work / "big.dat", std::string(1024 * 1024, 'b'));

        // Outside the tree that DELDIR removes, reached from it by a link.
        const fs::path outside = disk / "outside";
        fs::create_directories(outside / "deep");
        TestPrefix::write(outside / "keep.dat", "outside the tree");
        TestPrefix::write(outside / "deep" / "more.dat", "more");
        const fs::path tree = work / "tree";
        fs::create_directories(tree / "sub");
        TestPrefix::write(tree / "ro.dat", "read only");
        chmod((tree / "ro.dat").c_str(), 0444);
        TestPrefix::write(tree / "sub" / "inner.txt", "inner");
        fs::create_directory_symlink(outside, tree / "elsewhere");
        fs::create_directories(tree / "locked");
        TestPrefix::write(tree / "locked" / "inside.dat", "locked in");
        chmod((tree / "locked").c_str(), 0);

        // Five gibibytes of which a few blocks hold data, the rest holes.
        ASSERT_TRUE(MakeSparseFile(work / "huge.bin", kSparseSize, SparseData()));

        run.settings("[OPTIONS]\nIgnoreDrives=c\nShareTime=1\n[ITEMS]\nITEM {&File}\n{E&xit}{}{}{}{EXIT}\n");
        run.start(work);
        ASSERT_TRUE(run.harness().programRunning()) << run.harness().text();
    }

    // The data blocks of the sparse file: at its start, across a page
    // boundary past a gibibyte, past what 32 bits can count, and at its end.
    static std::vector<std::pair<off_t, std::string>> SparseData() {
        return {{0, "head of the sparse file"},
                {kGiB + 4090, "across a page boundary"},
                {4 * kGiB + 1, "past four gibibytes"},
                {kSparseSize - 4, "tail"}};
    }

    Snapshot Now() {
        Snapshot snapshot;
        for (const char* root : {"roomy", "full"})
            Take(prefix.root(), prefix.root() / root, snapshot);
        return snapshot;
    }

    // The snapshot's name for a host path of the fixture.
    std::string KeyOf(const fs::path& path) const { return path.lexically_relative(prefix.root()).string(); }

    void KeywordOn(const std::string& name, const char* keyword) {
        const int i = run.entryIndex(name);
        ASSERT_GE(i, 0) << name;
        run.runKeywordOn(i, keyword);
    }

    DrivePrefix prefix;
    std::optional<Mount> roomy, full;
    fs::path disk, work;
    PalvernRun run{prefix};
};

// One row: a command on a line of the list, the message boxes it must show
// (caption, and a part of the text), and its changes to the tree, made to
// the snapshot taken before it so that it becomes the one expected after it
// (the actual one is given for what only the run can know).
struct Row {
    std::string what;
    std::function<void()> command;
    std::vector<std::pair<std::string, std::string>> boxes;
    std::function<void(Snapshot& expected, const Snapshot& actual)> changes;
};

const char* const kOntoItself = " onto itself.";
const char* const kShortCopy = "is not the same size as the original file";

TEST_F(FaultMatrix, NothingButTheRowsOwnChangesEverHappens) {
    const std::string alias = run.shownName("Quarterly Report.txt");
    ASSERT_FALSE(alias.empty());
    ASSERT_NE(alias, "Quarterly Report.txt");

    const auto copy = [this](std::string line, std::string destination) {
        return [this, line, destination] {
            run.script().whenDialog(kSafeCopy, {{IDC_ONEFILECOPY_DEST, destination, {}}}, IDC_ONEFILECOPY_OK);
            KeywordOn(line, "COPY");
        };
    };
    const auto move = [this](std::string line, std::string destination) {
        return [this, line, destination] {
            run.script().whenDialog(kMoveOne, {{IDC_ONEFILEMOVE_DEST, destination, {}}}, IDC_ONEFILEMOVE_OK);
            KeywordOn(line, "MOVE");
        };
    };
    const auto none = [](Snapshot&, const Snapshot&) {};

    std::vector<Row> rows;
    // The destination is the source itself, by whatever name.
    const struct {
        const char* what;
        std::string line;
        std::string destination;
    } ontoItself[] = {
        {"the same name", "notes.txt", "NOTES.TXT"},
        {"its own directory", "notes.txt", "."},
        {"another spelling", "notes.txt", "d:\\work\\tree\\..\\Notes.Txt"},
        {"its alias", alias, "D:\\WORK"},
        {"another drive letter for its directory", "notes.txt", "H:\\NOTES.TXT"},
        {"a symbolic link to it", "notes.txt", "LINK.TXT"},
        {"the link onto its target", "link.txt", "NOTES.TXT"},
        {"a hard link", "hard.txt", "NOTES.TXT"},
    };
    for (const auto& c : ontoItself) {
        rows.push_back({std::string("copy onto itself by ") + c.what,
                        copy(c.line, c.destination),
                        {{"Bad Destination", kOntoItself}},
                        none});
        rows.push_back({std::string("move onto itself by ") + c.what,
                        move(c.line, c.destination),
                        {{"Can't Move", kOntoItself}},
                        none});
    }

    // Across drives onto a file system that fills up: the short copy is
    // reported and stays there; the source stays whole.
    rows.push_back({"cross-drive move onto a full file system",
                    move("big.dat", "G:"),
                    {{"File Copy Warning", kShortCopy}, {"Can't Move", "original file retained"}},
                    [this](Snapshot& expected, const Snapshot& actual) {
                        const auto copy = actual.find(KeyOf(prefix.root() / "full" / "big.dat"));
                        ASSERT_NE(copy, actual.end());
                        EXPECT_EQ(copy->second.type, 'f');
                        EXPECT_GT(copy->second.size, 0);
                        EXPECT_LT(copy->second.size, 1024 * 1024);
                        expected[copy->first] = copy->second;
                    }});

    // The tree goes, all but the directory that cannot be read (and the
    // tree's own directory around it); the directory its link leads to and
    // everything in it stays.
    std::unique_ptr<WithoutRootsPowers> powers;
    rows.push_back(
        {"delete tree",
         [&] {
             run.script().whenBox("DELDIR", "Yes", 2).whenBox("DELDIR", "OK");
             bool lowered = false;
             run.call([&] {
                 powers = std::make_unique<WithoutRootsPowers>();
                 lowered = powers->ok();
             });
             EXPECT_TRUE(lowered) << "the capabilities that let root read any directory could not be "
                                     "given up";
             KeywordOn("TREE", "DELDIR");
             run.call([&] { powers.reset(); });
         },
         {{"DELDIR", "about to become a piece of history"},
          {"DELDIR", "Are you really, REALLY sure?"},
          {"DELDIR", "Directory TREE was not removed whole: 0 files and 2 directories are left (1 directories "
                     "could not be read)."}},
         [this](Snapshot& expected, const Snapshot&) {
             for (const char* gone : {"ro.dat", "sub", "sub/inner.txt", "elsewhere"})
                 expected.erase(KeyOf(work / "tree" / gone));
         }});

    // A copy keeps the holes of a sparse file: the destination drive has
    // room for the data, not for five gibibytes.
    rows.push_back({"copy of a 5 GiB sparse file",
                    copy("huge.bin", "D:\\DEST"),
                    {},
                    [this](Snapshot& expected, const Snapshot& actual) {
                        // Its true length, and the data where it was.
                        const fs::path made = disk / "dest" / "huge.bin";
                        struct stat st {};
                        EXPECT_EQ(stat(made.c_str(), &st), 0);
                        EXPECT_EQ(st.st_size, kSparseSize);
                        const int fd = open(made.c_str(), O_RDONLY);
                        for (const auto& [offset, text] : SparseData()) {
                            std::string got(text.size(), '\0');
                            EXPECT_EQ(pread(fd, got.data(), got.size(), offset), static_cast<ssize_t>(got.size()));
                            EXPECT_EQ(got, text) << "at " << offset;
                        }
                        if (fd >= 0)
                            close(fd);

                        Entry copy = expected.at(KeyOf(work / "huge.bin"));
                        const auto found = actual.find(KeyOf(disk / "dest" / "huge.bin"));
                        ASSERT_NE(found, actual.end());
                        // A file of its own (mode, inode), with the
                        // source's time as the file system keeps a DOS time.
                        copy.mode = found->second.mode;
                        copy.mtime = found->second.mtime;
                        copy.inode = found->second.inode;
                        expected[found->first] = copy;
                    }});

    Snapshot before = Now();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        run.script().clear();
        run.script().setUnexpected(platform::headless::Unexpected::PressDefault);
        row.command();
        // Every answer given for the row was used: the command met its
        // dialog and its questions.
        EXPECT_TRUE(run.script().unusedRules().empty()) << run.script().unusedRules().front();

        std::vector<SeenBox> boxes;
        for (const SeenBox& box : run.script().seen()) {
            if (box.kind == BoxKind::MessageBox)
                boxes.push_back(box);
        }
        std::string shown;
        for (const SeenBox& box : boxes)
            shown += "\n  " + box.caption + ": " + box.text;
        EXPECT_EQ(boxes.size(), row.boxes.size()) << "boxes:" << shown;
        for (std::size_t i = 0; i < boxes.size() && i < row.boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, row.boxes[i].first) << shown;
            EXPECT_NE(boxes[i].text.find(row.boxes[i].second), std::string::npos) << shown;
        }

        const Snapshot after = Now();
        Snapshot expected = before;
        row.changes(expected, after);
        EXPECT_EQ(Differences(expected, after), "");
        before = after;
    }
}

}  // namespace
