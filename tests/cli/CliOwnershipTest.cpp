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

}  // namespace
