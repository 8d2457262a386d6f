// The progress line shows on a terminal and nowhere else. script(1) gives the program a
// pseudo-terminal as its standard streams.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(CliProgress, ShownOnATerminal)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB + 1, 8);
    fs::create_directories(dir.file("set"));
    const std::string typescript = dir.file("typescript");
    const std::string command = CliPath() + " split '" + dir.file("f") + "' --size 1 --to '" + dir.file("set") + "'";
    ASSERT_EQ(Shell("script -qec \"" + command + "\" '" + typescript + "' </dev/null >/dev/null"), 0);
    const std::string text = ReadText(typescript);
    EXPECT_NE(text.find("100%"), std::string::npos) << text;
    EXPECT_NE(text.find("MiB/s"), std::string::npos) << text;
    EXPECT_NE(text.find(" left"), std::string::npos) << text;
    EXPECT_NE(text.find("chip 4 of 4"), std::string::npos) << text;
}

TEST(CliProgress, NoProgressSilencesTheTerminalAndProgressForcesIt)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB + 1, 8);
    fs::create_directories(dir.file("set"));
    const std::string typescript = dir.file("typescript");
    const std::string command = CliPath() + " split '" + dir.file("f") + "' --no-progress --size 1 --to '" + dir.file("set") + "'";
    ASSERT_EQ(Shell("script -qec \"" + command + "\" '" + typescript + "' </dev/null >/dev/null"), 0);
    EXPECT_EQ(ReadText(typescript).find("MiB/s"), std::string::npos) << ReadText(typescript);

    CliResult forced = RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.file("set"), "--progress"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.err.find("chip 4 of 4"), std::string::npos) << forced.err;
}

TEST(CliProgress, QuietWhenStandardErrorIsAFile)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB + 1, 8);
    fs::create_directories(dir.file("set"));
    CliResult split = RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.file("set"), "--checksum"});
    EXPECT_EQ(split.status, 0);
    EXPECT_EQ(split.err, "");
    CliResult verify = RunCli({"verify", dir.file("set/f.DQK")});
    EXPECT_EQ(verify.err, "");
    fs::create_directories(dir.file("back"));
    CliResult merge = RunCli({"merge", dir.file("set/f.DQK"), "--to", dir.file("back"), "--verify"});
    EXPECT_EQ(merge.status, 0);
    EXPECT_EQ(merge.err, "");
}

// The percentages of the lines a run drew on standard error, in order.
std::vector<int> LinePercents(const std::string& err)
{
    std::vector<int> percents;
    std::string line;
    for (std::istringstream lines(err); std::getline(lines, line, '\r');) {
        std::istringstream words(line);
        int n;
        if (line.find("% ") != std::string::npos && words >> n) percents.push_back(n);
    }
    return percents;
}

// A run whose bytes are hashed as well as copied, with the hashing held: strace delays every
// lseek on the files it reads, which each hashing thread makes once per chip it opens and the
// copy never makes.
struct HashedRun {
    const char* name;
    std::vector<std::string> (*args)(const TempDir& dir);
    std::vector<std::string> (*hashedFiles)(const TempDir& dir);
};

class CliProgressHashing : public testing::TestWithParam<HashedRun> {};

// The copy is over in milliseconds; the line keeps climbing with the hashing for about a second
// and a half, and reads 100 % only at its end.
TEST_P(CliProgressHashing, FollowsHashingThatLagsTheCopy)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 5 * kMiB + 7, 3);
    fs::create_directories(dir.file("set"));
    fs::create_directories(dir.file("back"));
    fs::create_directories(dir.file("pre"));
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.file("pre"), "--checksum"}).status, 0);
    std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0"};
    for (const std::string& path : GetParam().hashedFiles(dir)) argv.insert(argv.end(), {"-P", path});
    argv.insert(argv.end(), {"-e", "trace=lseek", "-e", "inject=lseek:delay_exit=300000", CliPath()});
    for (const std::string& arg : GetParam().args(dir)) argv.push_back(arg);
    argv.push_back("--progress");
    CliResult r = CChildProcess(argv, dir.path()).Wait();
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<int> percents = LinePercents(r.err);
    ASSERT_FALSE(percents.empty()) << r.err;
    EXPECT_EQ(percents.back(), 100) << r.err;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << r.err;
    // A copy alone would go from nothing to all between two redraws.
    EXPECT_GE(std::count_if(percents.begin(), percents.end(), [](int n) { return n > 0 && n < 100; }), 3) << r.err;
}

std::vector<std::string> PreChips(const TempDir& dir)
{
    std::vector<std::string> paths;
    for (int i = 1; i <= 6; ++i) paths.push_back(ChipName(dir.file("pre/f"), i));
    return paths;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliProgressHashing,
    testing::Values(
        HashedRun{"split",
                  [](const TempDir& d) {
                      return std::vector<std::string>{"split", d.file("f"), "--size", "1", "--to", d.file("set"), "--checksum"};
                  },
                  [](const TempDir& d) { return std::vector<std::string>{d.file("f")}; }},
        HashedRun{"merge",
                  [](const TempDir& d) {
                      return std::vector<std::string>{"merge", d.file("pre/f.DQK"), "--to", d.file("back"), "--verify"};
                  },
                  PreChips},
        HashedRun{"verify", [](const TempDir& d) { return std::vector<std::string>{"verify", d.file("pre/f.DQK")}; },
                  PreChips}),
    [](const testing::TestParamInfo<HashedRun>& row) { return std::string(row.param.name); });

}  // namespace
