// The command line as tarvex-cli reads it: chip sizes and presets, and the options every
// command takes wherever they stand.

#include "chips/ChipSizing.h"
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseChipSize, NumbersUnitsAndPresets)
{
    // The rows stand on both sides of the largest size taken, 2147483647 MiB. 2097151G is 2097151
    // * 1024 = 2147482624 and passes; 2097152G comes to 2147483648 and is refused, as that number
    // is without a unit.
    const struct {
        const char* text;
        UINT nMiB;  // 0: refused
    } cases[] = {
        {"1", 1}, {"700", 700}, {"700M", 700}, {"700mib", 700}, {"2G", 2048}, {"2GiB", 2048},
        {"fat32", 4095}, {"FAT32", 4095}, {"email", 17}, {"chat", 9}, {"repo", 99},
        {"2147483647", 2147483647u}, {"2097151G", 2097151u * 1024}, {"2097152G", 0}, {"2147483648", 0},
        {"0", 0}, {"0G", 0}, {"", 0}, {"M", 0}, {"-1", 0}, {"1.5", 0}, {"1K", 0}, {"floppy", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseChipSize(c.text), c.nMiB) << c.text;
    // Walks the preset table itself, so a preset added later is held to the FAT32 limit without a
    // new row.
    for (const CHIPPRESET& preset : CHIP_PRESETS) EXPECT_LE(preset.nMiB, FAT32_CHIP_SIZE) << preset.pszName;
}

// Puts a program name in front, since the parser takes a whole argv, and checks its answer against
// bOk.
CLIOPTIONS Parse(std::vector<const char*> args, BOOL bOk = TRUE)
{
    args.insert(args.begin(), "tarvex-cli");
    CLIOPTIONS opt;
    CString strError;
    EXPECT_EQ(ParseCommandLine(int(args.size()), args.data(), opt, strError), bOk) << strError.ToUtf8();
    return opt;
}

TEST(ParseCommandLine, CommonOptionsAnywhere)
{
    EXPECT_EQ(Parse({"merge", "--version"}).command, CliCommand::version);
    EXPECT_EQ(Parse({"verify", "x.DQK", "--help"}).command, CliCommand::help);
    // After "--" it is a file name.
    EXPECT_EQ(Parse({"verify", "--", "--version"}).strInput, CString(u"--version"));

    // Flags without a value stand before, between and after the file and the valued options, so a
    // parser that stopped at the file name would miss --dry-run.
    const CLIOPTIONS split = Parse({"split", "-v", "f", "--no-progress", "--size", "email", "--to", "d", "--dry-run"});
    EXPECT_EQ(split.command, CliCommand::split);
    EXPECT_TRUE(split.bVerbose);
    EXPECT_TRUE(split.bDryRun);
    EXPECT_EQ(split.progress, CLIOPTIONS::Progress::never);
    EXPECT_EQ(split.nChipSize, 17u);
    EXPECT_EQ(Parse({"verify", "x.DQK", "--json", "--progress"}).progress, CLIOPTIONS::Progress::always);

    // A known option is still refused under a command that does not take it.
    Parse({"verify", "x.DQK", "--dry-run"}, FALSE);
    Parse({"split", "f", "--size", "1", "--to", "d", "--json"}, FALSE);
    Parse({"merge", "x.DQK", "--to", "d", "--json"}, FALSE);
}

}  // namespace
