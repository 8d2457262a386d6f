// The progress line shows on a terminal and nowhere else. script(1) gives the program a
// pseudo-terminal as its standard streams.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
