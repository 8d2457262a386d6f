// Ctrl-C in the middle of a run. strace slows every write (and kernel copy) of the program to a
// crawl, so the interrupt lands while chips are being written whatever the machine's speed;
// the test waits for the second chip to appear before it sends SIGINT to the program itself.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// TRUE once the program is held at the entry of a write.
bool WaitUntilInWrite(pid_t nPid)
{
    const std::string proc = "/proc/" + std::to_string(nPid);
    for (int i = 0; i < 500; ++i) {
        if (ReadText(proc + "/syscall").rfind("1 ", 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(CliCancel, InterruptMidSplitLeavesAnUnfinishedSet)
{
    TempDir dir;
    WritePatternFile(dir.file("film.avi"), 20 * kMiB + 5, 8);
    fs::create_directories(dir.file("set"));
    CChildProcess tracer(SlowedCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--checksum"}),
                         dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    ASSERT_TRUE(WaitForFile(dir.file("set/film.avi.D02")));
    kill(nChild, SIGINT);
    CliResult r = tracer.Wait();

    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("split cancelled: the set '" + dir.file("set/film.avi") + "' is unfinished (no header chip)"),
              std::string::npos)
        << r.err;
    // As the desktop program leaves a cancelled split: chip 1 whole, the chip being written
    // partial or whole, no later chip, no header chip, and no checksum list either.
    EXPECT_EQ(FileSize(dir.file("set/film.avi.D01")), kMiB);
    EXPECT_FALSE(FileExists(dir.file("set/film.avi.D20")));
    EXPECT_FALSE(FileExists(dir.file("set/film.avi.DQK")));
    EXPECT_FALSE(FileExists(dir.file("set/film.avi.sha256")));
    EXPECT_TRUE(FileExists(dir.file("film.avi")));

    CliResult merge = RunCli({"merge", dir.file("set/film.avi.D01"), "--to", dir.path(), "--force"});
    EXPECT_EQ(merge.status, 3);
    EXPECT_NE(merge.err.find("the set is unfinished"), std::string::npos) << merge.err;
    EXPECT_EQ(FileSize(dir.file("film.avi")), 20 * kMiB + 5);
}

// The sets a merge joins: its own chips f.D01 … with f.DQK, and another tool's pieces f.001 …
// with f.crc, whose size is checked by a thread of its own while the join runs.
struct MergedSet {
    const char* name;
    void (*write)(const TempDir& dir);
    const char* chosen;
};
void PrintTo(const MergedSet& c, std::ostream* os)
{
    *os << c.name;
}

class CliCancelMerge : public ::testing::TestWithParam<MergedSet> {};

// A cancelled merge with --force leaves the file it was to replace as it was, and keeps what it
// had joined under NAME.part.
TEST_P(CliCancelMerge, InterruptMidMergeKeepsTheExistingOutput)
{
    TempDir dir;
    GetParam().write(dir);
    fs::create_directories(dir.file("out"));
    const std::vector<unsigned char> before{1, 2, 3, 4};
    WriteFile(dir.file("out/f"), before);
    CChildProcess tracer(SlowedCli({"merge", dir.file(GetParam().chosen), "--to", dir.file("out"), "--force"}), dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    // Until it is whole, the output has no name in out/; the worker holds it open there.
    ASSERT_TRUE(WaitForOpenFileOfSize(nChild, dir.file("out"), 2 * kMiB));
    kill(nChild, SIGINT);
    CliResult r = tracer.Wait();

    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("merge cancelled (what was joined so far is in '" + dir.file("out/f.part") + "')"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(dir.file("out/f")), before);
    EXPECT_LT(FileSize(dir.file("out/f.part")), 20 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliCancelMerge,
    ::testing::Values(MergedSet{"OwnChips", [](const TempDir& d) { WriteSet(d.file("f"), std::vector<uint64_t>(20, kMiB), 20); },
                                "f.DQK"},
                      MergedSet{"NumberedPiecesWithSidecar",
                                [](const TempDir& d) {
                                    WritePatternFile(d.file("source"), 20 * kMiB, 5);
                                    ASSERT_EQ(Shell("cd '" + d.path() + "' && split -b 1M -a 3 --numeric-suffixes=1 source f. && "
                                                    "echo 'filename=f' > f.crc && echo size=20971520 >> f.crc"),
                                              0);
                                },
                                "f.001"}),
    [](const auto& test) { return std::string(test.param.name); });

// A Ctrl-C before any run (here: while strace holds the program at its first write, which is
// the plan line of --verbose) still cancels: no chip is written.
TEST(CliCancel, InterruptBeforeTheRunWritesNoChip)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB, 8);
    fs::create_directories(dir.file("set"));
    std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                  "-e", "trace=write",
                                  "-e", "inject=write:delay_enter=1000000:when=1", CliPath(),
                                  "split", dir.file("f"), "--size", "1", "--to", dir.file("set"), "--verbose"};
    CChildProcess tracer(argv, dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    ASSERT_TRUE(WaitUntilInWrite(nChild));
    kill(nChild, SIGINT);
    CliResult r = tracer.Wait();
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_FALSE(FileExists(dir.file("set/f.D01")));
    EXPECT_FALSE(FileExists(dir.file("set/f.DQK")));
}

// Two runs write the same NAME into one folder: the second is refused at its start while the
// first holds the set, and the set that stays is the first one's, whole, with its header chip.
TEST(CliOneWriter, SecondRunOfTheSameSetIsRefused)
{
    TempDir dir;
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("b"));
    fs::create_directories(dir.file("set"));
    WritePatternFile(dir.file("a/f"), 8 * kMiB, 1);
    WritePatternFile(dir.file("b/f"), 8 * kMiB, 2);
    CChildProcess tracer(SlowedCli({"split", dir.file("a/f"), "--size", "1", "--to", dir.file("set")}), dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    ASSERT_TRUE(WaitForOpenFileOfSize(nChild, dir.file("set"), kMiB / 2));

    CliResult second = RunCli({"split", dir.file("b/f"), "--size", "1", "--to", dir.file("set")});
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("in use by another run"), std::string::npos) << second.err;

    CliResult first = tracer.Wait();
    ASSERT_EQ(first.status, 0) << first.err;
    fs::create_directories(dir.file("joined"));
    CliResult merge = RunCli({"merge", dir.file("set/f.DQK"), "--to", dir.file("joined")});
    ASSERT_EQ(merge.status, 0) << merge.err;
    EXPECT_TRUE(FilesEqual(dir.file("joined/f"), dir.file("a/f")));
}

}  // namespace
