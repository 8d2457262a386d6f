// What the command line refuses before it writes, so that it touches nothing it does not own:
// a user's own list, names that would not fit, chips that are links, and a set that lacks chips.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// sha256sum film.avi > film.avi.sha256, made by the user beside the set's folder.
TEST(CliOwnership, ChecksumBesideAUsersListIsRefusedBeforeWriting)
{
    TempDir dir;
    fs::create_directories(dir.file("set"));
    WritePatternFile(dir.file("film.avi"), 3 * kMiB, 4);
    const std::string text = Sha256Of(dir.file("film.avi")) + "  film.avi\n";
    WriteFile(dir.file("set/film.avi.sha256"), std::vector<unsigned char>(text.begin(), text.end()));

    CliResult r = RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--checksum"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("not a checksum list of this program's"), std::string::npos) << r.err;
    EXPECT_EQ(FolderEntries(dir.file("set")), std::vector<std::string>{"film.avi.sha256"});
    EXPECT_EQ(ReadText(dir.file("set/film.avi.sha256")), text);

    // Without --checksum the split goes on and the user's list stays as it is.
    r = RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir.file("set/film.avi.sha256")), text);
}

// The list of a private source is private too.
TEST(CliOwnership, ListTakesTheSourcesMode)
{
    TempDir dir;
    fs::create_directories(dir.file("set"));
    WritePatternFile(dir.file("film.avi"), 2 * kMiB + 5, 4);
    ASSERT_EQ(::chmod(dir.file("film.avi").c_str(), 0600), 0);
    CliResult r = RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--checksum"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("set/film.avi.sha256").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A NAME whose longest derived name (NAME.part.99 of an unfinished merge) would pass NAME_MAX
// is refused before a chip is written, so no set is made that could not be merged.
TEST(CliOwnership, NameTooLongForItsSetIsRefused)
{
    TempDir dir;
    fs::create_directories(dir.file("set"));
    for (size_t nLength : {size_t(247), size_t(248), size_t(251)}) {
        SCOPED_TRACE(nLength);
        const std::string source = dir.file(std::string(nLength, 'n'));
        WritePatternFile(source, 2 * kMiB + 5, 4);
        CliResult r = RunCli({"split", source, "--size", "1", "--to", dir.file("set")});
        if (nLength == 247) {
            EXPECT_EQ(r.status, 0) << r.err;
            fs::create_directories(dir.file("joined"));
            CliResult m = RunCli({"merge", dir.file("set/") + std::string(nLength, 'n') + ".DQK", "--to", dir.file("joined")});
            EXPECT_EQ(m.status, 0) << m.err;
            for (const auto& e : fs::directory_iterator(dir.file("set"))) fs::remove(e.path());
        } else {
            EXPECT_EQ(r.status, 3) << r.err;
            EXPECT_NE(r.err.find("longer than the file system"), std::string::npos) << r.err;
            EXPECT_TRUE(fs::is_empty(dir.file("set")));
        }
        fs::remove(source);
    }
}

// A header that claims nine chips of a six-chip set names chip 7, the first one missing.
TEST(CliOwnership, MissingChipIsNamedBeforeAnySize)
{
    TempDir dir;
    WriteSet(dir.file("f"), {kMiB, kMiB, kMiB, kMiB, kMiB, 1000}, 9);
    fs::create_directories(dir.file("out"));
    CliResult r = RunCli({"merge", dir.file("f.DQK"), "--to", dir.file("out")});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(ChipName(dir.file("f"), 7) + "': No such file or directory"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
}

// A last chip linked to a private file elsewhere is refused, naming the link.
TEST(CliOwnership, ChipThatIsALinkIsRefused)
{
    TempDir dir;
    WriteSet(dir.file("f"), {kMiB, kMiB, 1000}, 3);
    WritePatternFile(dir.file("secret"), 500, 3);
    ASSERT_EQ(::chmod(dir.file("secret").c_str(), 0600), 0);
    fs::remove(ChipName(dir.file("f"), 3));
    fs::create_symlink(dir.file("secret"), ChipName(dir.file("f"), 3));
    fs::create_directories(dir.file("out"));
    CliResult r = RunCli({"merge", dir.file("f.DQK"), "--to", dir.file("out")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("'" + ChipName(dir.file("f"), 3) + "': a symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
}

// A merge that checks what it joins vouches only for bytes it read itself: a chip swapped for
// another file after its checksum was made, but before the join copied it, is refused rather
// than joined under a digest of what it used to hold. The checksums read at full speed while
// strace holds the join. Rows: this program's set with its list, and another tool's pieces
// with their CRC-32 sidecar.
struct SwappedSet {
    const char* name;
    void (*write)(const TempDir& dir);  // the set in set/, from film.avi
    const char* chosen;
    const char* swapped;  // the piece replaced mid-run
};

void PrintTo(const SwappedSet& c, std::ostream* os)
{
    *os << c.name;
}

class CliSwappedAfterChecksum : public ::testing::TestWithParam<SwappedSet> {};

TEST_P(CliSwappedAfterChecksum, IsRefusedAndNothingIsNamed)
{
    const SwappedSet& c = GetParam();
    TempDir dir;
    WritePatternFile(dir.file("film.avi"), 3 * kMiB, 7);
    fs::create_directories(dir.file("set"));
    fs::create_directories(dir.file("out"));
    c.write(dir);
    const std::string strSwapped = dir.file(std::string("set/") + c.swapped);
    fs::copy_file(strSwapped, dir.file("swapped"));
    FlipByte(dir.file("swapped"), 1000);

    CChildProcess tracer(SlowedCli({"merge", dir.file(std::string("set/") + c.chosen), "--to", dir.file("out"), "--verify"}),
                         dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    ASSERT_TRUE(WaitForOpenFileOfSize(nChild, dir.file("out"), kMiB / 2));
    fs::rename(dir.file("swapped"), strSwapped);
    CliResult r = tracer.Wait();

    // Had the check come to the piece only after the swap, it would not match instead; either
    // way the join is refused, naming the piece or its sidecar.
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("'" + dir.file("set/")), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out/film.avi")));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliSwappedAfterChecksum,
    ::testing::Values(
        SwappedSet{"OwnSetWithItsList",
                   [](const TempDir& d) {
                       ASSERT_EQ(RunCli({"split", d.file("film.avi"), "--size", "1", "--to", d.file("set"), "--checksum"}).status,
                                 0);
                   },
                   "film.avi.DQK", "film.avi.D03"},
        SwappedSet{"PiecesWithTheirCrc",
                   [](const TempDir& d) {
                       ASSERT_EQ(Shell("cd '" + d.path() + "' && split -b 1M -a 3 --numeric-suffixes=1 film.avi set/film.avi. && "
                                       "python3 -c 'import zlib; print(\"size=%d\\ncrc32=%08X\" % (3145728, "
                                       "zlib.crc32(open(\"film.avi\", \"rb\").read())))' > set/film.avi.crc"),
                                 0);
                   },
                   "film.avi.001", "film.avi.003"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
