// tarvex-cli among the shell's jobs: a Ctrl-C typed on the terminal stops a loop of runs as it
// stops a loop of any other tool, a job the shell started with its SIGINT ignored runs on, and
// each of the four signals ends the program by that signal once the run is tidied up.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

// The slowed command line of SlowedCli, as shell words for a script's "$@"-free use.
std::string SlowedSplitWords()
{
    std::string words;
    for (const auto& a : SlowedCli({})) words += "'" + a + "' ";
    return words;
}

TEST(CliSignal, CtrlCStopsAShellLoop)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 20 * kMiB + 5, 8);
    for (int i = 1; i <= 3; ++i) fs::create_directories(dir.file("set" + std::to_string(i)));
    CPtyShell shell("for i in 1 2 3; do " + SlowedSplitWords() +
                        "split \"$1/f\" --size 1 --to \"$1/set$i\"; echo \"after $i: $?\"; done; echo end",
                    {dir.path()});
    ASSERT_TRUE(WaitForFile(dir.file("set1/f.D02")));
    shell.Type("\x03");
    const CliResult r = shell.Wait();

    EXPECT_EQ(r.status, 128 + SIGINT) << r.out;
    EXPECT_EQ(r.out.find("after 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("split cancelled"), std::string::npos) << r.out;
    EXPECT_FALSE(FileExists(dir.file("set1/f.DQK")));
    EXPECT_TRUE(FolderEntries(dir.file("set2")).empty());
}

// A shell without job control starts "cmd &" with SIGINT ignored, so that a Ctrl-C meant for
// the foreground leaves it running; the program must not take the signal back.
TEST(CliSignal, BackgroundJobWithSigintIgnoredRunsOn)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 6 * kMiB + 5, 8);
    fs::create_directories(dir.file("set"));
    CPtyShell shell("trap 'echo trapped' INT; " + SlowedSplitWords() +
                        "split \"$1/f\" --size 1 --to \"$1/set\" & job=$!; wait $job; wait $job; echo \"job: $?\"",
                    {dir.path()});
    ASSERT_TRUE(WaitForFile(dir.file("set/f.D02")));
    shell.Type("\x03");
    const CliResult r = shell.Wait();

    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("trapped"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("job: 0"), std::string::npos) << r.out;
    EXPECT_EQ(FileSize(dir.file("set/f.D07")), 5u);
    EXPECT_TRUE(FileExists(dir.file("set/f.DQK")));
}

struct SignalCase {
    const char* name;
    int nSignal;
    bool bMerge;
};

class CliDiesBy : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CliDiesBy, TheSignalThatCancelledIt)
{
    const SignalCase& c = GetParam();
    // SIGQUIT's default action writes a core file; none is wanted here.
    const rlimit noCore{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    TempDir dir;
    fs::create_directories(dir.file("out"));
    std::vector<std::string> args;
    if (c.bMerge) {
        WriteSet(dir.file("f"), std::vector<uint64_t>(20, kMiB), 20);
        args = {"merge", dir.file("f.DQK"), "--to", dir.file("out")};
    } else {
        WritePatternFile(dir.file("f"), 20 * kMiB + 5, 8);
        args = {"split", dir.file("f"), "--size", "1", "--to", dir.file("out"), "--checksum"};
    }
    CChildProcess tracer(SlowedCli(args), dir.path());
    const pid_t nChild = TracedChild(tracer.pid());
    ASSERT_GT(nChild, 0);
    // Mid-run: the second chip written, or two chips' worth joined into the unnamed output.
    if (c.bMerge) ASSERT_TRUE(WaitForOpenFileOfSize(nChild, dir.file("out"), 2 * kMiB));
    else ASSERT_TRUE(WaitForFile(dir.file("out/f.D02")));
    kill(nChild, c.nSignal);
    const CliResult r = tracer.Wait();

    EXPECT_EQ(r.status, 128 + c.nSignal) << r.err;
    EXPECT_NE(r.err.find(c.bMerge ? "merge cancelled" : "split cancelled"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(FileExists(c.bMerge ? dir.file("out/f") : dir.file("out/f.DQK")));
}

const SignalCase kSignals[] = {
    {"splitInt", SIGINT, false},  {"splitTerm", SIGTERM, false}, {"splitHup", SIGHUP, false},
    {"splitQuit", SIGQUIT, false}, {"mergeTerm", SIGTERM, true},  {"mergeHup", SIGHUP, true},
};
INSTANTIATE_TEST_SUITE_P(Signals, CliDiesBy, ::testing::ValuesIn(kSignals),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
