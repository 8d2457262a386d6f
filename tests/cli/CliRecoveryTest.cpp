// Recovery chips through tarvex-cli: split --recovery, verify naming every bad chip and whether
// the set can be repaired, repair, and merge rebuilding or refusing before it writes.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A source of five chips of 1 MiB, the last one 777 bytes, split with two recovery chips.
class CliRecovery : public ::testing::Test {
protected:
    // A failed assertion here keeps the test's body from running, so each test may count on a
    // complete set.
    void SetUp() override
    {
        WritePatternFile(dir.file("film.avi"), 4 * kMiB + 777, 11);
        fs::create_directories(dir.file("set"));
        fs::create_directories(dir.file("out"));
        const CliResult r =
            RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--recovery", "2"});
        ASSERT_EQ(r.status, 0) << r.err;
        base = dir.file("set/film.avi");
    }
    std::string Chip(int i) const { return ChipName(base, i); }
    // Numbers have at least two digits: 1 gives .R01 and 10 gives .R10.
    std::string Recovery(int r) const { return base + (r < 10 ? ".R0" : ".R") + std::to_string(r); }
    TempDir dir;
    std::string base;
};

TEST_F(CliRecovery, SplitWritesRecoveryChipsAndVerifyFindsTheSetWhole)
{
    EXPECT_EQ(FolderEntries(dir.file("set")),
              (std::vector<std::string>{"film.avi.D01", "film.avi.D02", "film.avi.D03", "film.avi.D04", "film.avi.D05",
                                        "film.avi.DQK", "film.avi.R01", "film.avi.R02"}));
    // A recovery chip is 4096 bytes longer than a full chip: 4096 + 1048576 = 1052672.
    EXPECT_EQ(FileSize(Recovery(1)), 4096 + kMiB);
    // Given a numbered chip instead of the header chip, verify has to find the rest of the set
    // from it.
    const CliResult r = RunCli({"verify", Chip(3)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("whole"), std::string::npos) << r.out;
}

TEST_F(CliRecovery, VerifyNamesEachBadChipAndSaysRepairable)
{
    // One chip gone and one changed make two losses against two recovery chips, the most this set
    // can bear. Status 6 sets this case apart from the status 1 of a set beyond repair.
    fs::remove(Chip(2));
    FlipByte(Chip(5), 10, 0x21);
    const CliResult r = RunCli({"verify", base + ".DQK"});
    EXPECT_EQ(r.status, 6) << r.out << r.err;
    EXPECT_NE(r.out.find(Chip(2) + " is missing."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(Chip(5) + " is damaged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 chips missing or damaged, 2 recovery chips good of 2: repairable"), std::string::npos) << r.out;
}

TEST_F(CliRecovery, VerifySaysNotRepairableBeyondK)
{
    // Two chips are lost and one recovery chip is left. The missing recovery chip has to be named
    // as well, since it is what tips the balance.
    fs::remove(Chip(1));
    fs::remove(Chip(2));
    fs::remove(Recovery(1));
    const CliResult r = RunCli({"verify", base + ".DQK"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(Recovery(1) + " is missing."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("not repairable"), std::string::npos) << r.out;
}

TEST_F(CliRecovery, RepairRebuildsChipsAndHeaderChipKeepingTheDamaged)
{
    // With the header chip gone, repair is started from chip 1 and has to work out the set without
    // the stored count.
    fs::remove(base + ".DQK");
    FlipByte(Chip(4), 5000, 0x21);
    const CliResult r = RunCli({"repair", Chip(1)});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("rebuilt " + Chip(4)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kept the damaged file as " + Chip(4) + ".bad"), std::string::npos) << r.out;
    EXPECT_TRUE(FileExists(Chip(4) + ".bad"));
    // The rebuilt header chip holds the count of five chips in four bytes, lowest byte first.
    // Recovery chips are not counted in it.
    EXPECT_EQ(ReadFile(base + ".DQK"), (std::vector<unsigned char>{5, 0, 0, 0}));
    ASSERT_EQ(RunCli({"merge", base + ".DQK", "--to", dir.file("out")}).status, 0);
    EXPECT_TRUE(FilesEqual(dir.file("film.avi"), dir.file("out/film.avi")));
}

TEST_F(CliRecovery, RepairRefusesBeyondKAndWritesNothing)
{
    // A missing chip and a damaged one make two losses, and the flipped byte in the second
    // recovery chip leaves one good: 2 against 1.
    fs::remove(Chip(1));
    FlipByte(Chip(3), 1, 0x21);
    FlipByte(Recovery(2), 4096 + 9, 0x21);
    const std::vector<std::string> before = FolderEntries(dir.file("set"));
    const CliResult r = RunCli({"repair", base + ".DQK"});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("not repairable"), std::string::npos) << r.err;
    // Comparing the names from before and after would show a rebuilt chip 1 or a .bad copy left by
    // a repair that began and then gave up.
    EXPECT_EQ(FolderEntries(dir.file("set")), before);
}

TEST_F(CliRecovery, MergeRebuildsAMissingChipFirst)
{
    // Chip 5 is the short one. It has to come back with its 777 bytes and no filling up to 1 MiB,
    // or the joined file would differ from the source.
    fs::remove(Chip(3));
    fs::remove(Chip(5));
    const CliResult r = RunCli({"merge", base + ".DQK", "--to", dir.file("out")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("rebuilding from the recovery chips"), std::string::npos) << r.out;
    EXPECT_TRUE(FilesEqual(dir.file("film.avi"), dir.file("out/film.avi")));
}

TEST_F(CliRecovery, MergeRefusesBeforeWritingNamingTheChips)
{
    // Three losses against two recovery chips. The bad chips are named on standard output, and the
    // empty folder shows that the merge stopped before it made its file.
    fs::remove(Chip(1));
    fs::remove(Chip(2));
    fs::remove(Chip(4));
    const CliResult r = RunCli({"merge", base + ".DQK", "--to", dir.file("out")});
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    for (int i : {1, 2, 4}) EXPECT_NE(r.out.find(Chip(i) + " is missing."), std::string::npos) << r.out;
    EXPECT_TRUE(FolderEntries(dir.file("out")).empty());
}

TEST_F(CliRecovery, PlainSplitRemovesAnEarlierSetsRecoveryChips)
{
    // At 2 MiB the same film makes three chips, of 2 MiB, 2 MiB and 777 bytes. Recovery chips made
    // for five chips of 1 MiB no longer belong to what now lies in the folder.
    ASSERT_EQ(RunCli({"split", dir.file("film.avi"), "--size", "2", "--to", dir.file("set")}).status, 0);
    EXPECT_FALSE(FileExists(Recovery(1)));
    EXPECT_FALSE(FileExists(Recovery(2)));
}

// A split without recovery chips, of a file or of a stream, removes the earlier set's own
// recovery chips only: a user's file at such a name, or a recovery chip under another number,
// keeps its bytes.
TEST_F(CliRecovery, PlainSplitKeepsWhatIsNotItsOwnRecoveryChip)
{
    // The same split from a named file and from standard input, where --name supplies the name
    // that a stream lacks.
    const std::vector<std::string> commands = {
        "\"" + CliPath() + "\" split '" + dir.file("film.avi") + "' --size 2 --to '" + dir.file("set") + "'",
        "cat '" + dir.file("film.avi") + "' | \"" + CliPath() + "\" split - --name film.avi --size 2 --to '" +
            dir.file("set") + "'",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // Each round needs this fresh set, because the command of the round before took away its
        // recovery chips.
        ASSERT_EQ(RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--recovery", "2"}).status, 0);
        // As long as a real recovery chip, so that its length alone cannot tell the two apart.
        const std::vector<unsigned char> users = PatternBytes(4096 + kMiB, 3);
        WriteFile(Recovery(3), users);
        // True recovery data, but chip 1's bytes under number 4, so the name and the content
        // disagree.
        fs::copy_file(Recovery(1), Recovery(4), fs::copy_options::overwrite_existing);
        const std::vector<unsigned char> moved = ReadFile(Recovery(4));
        ASSERT_EQ(Shell(command), 0);
        EXPECT_FALSE(FileExists(Recovery(1)));
        EXPECT_FALSE(FileExists(Recovery(2)));
        EXPECT_EQ(ReadFile(Recovery(3)), users);
        EXPECT_EQ(ReadFile(Recovery(4)), moved);
        fs::remove(Recovery(3));
        fs::remove(Recovery(4));
    }
}

TEST(CliRecoveryOptions, RecoveryCountIsChecked)
{
    TempDir dir;
    // The source exists and can be split, which leaves the count as the reason for each refusal.
    WritePatternFile(dir.file("a"), 2 * kMiB);
    for (const char* bad : {"0", "157", "-1", "x"}) {
        const CliResult r = RunCli({"split", dir.file("a"), "--size", "1", "--to", dir.path(), "--recovery", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--recovery takes"), std::string::npos) << r.err;
    }
    // Every split above was refused, so there is no a.DQK. Status 2 therefore comes from the
    // options: merge does not take --recovery, and repair does not take --to.
    EXPECT_EQ(RunCli({"merge", dir.file("a.DQK"), "--to", dir.path(), "--recovery", "1"}).status, 2);
    EXPECT_EQ(RunCli({"repair", dir.file("a.DQK"), "--to", dir.path()}).status, 2);
}

}  // namespace
