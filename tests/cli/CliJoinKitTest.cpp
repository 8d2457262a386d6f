// split --join-kit: the sh kit joins and checks a set under dash and bash whatever its name,
// and the cmd kit's text holds what it must (no Windows runs here).

#include "CliFixture.h"
#include "cli/JoinKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct KitCase {
    const char* name;
    const char* shell;
    std::string fileName;
};

class CliJoinKit : public ::testing::TestWithParam<KitCase> {};

TEST_P(CliJoinKit, JoinsChecksAndRefuses)
{
    const KitCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.file("src"));
    fs::create_directories(dir.file("set"));
    const std::string source = dir.file("src/" + c.fileName);
    WritePatternFile(source, 3 * kMiB + 17, 9);
    CliResult split = RunCli({"split", source, "--size", "1", "--to", dir.file("set"), "--checksum", "--join-kit"});
    ASSERT_EQ(split.status, 0) << split.err;
    const std::string base = dir.file("set/" + c.fileName);
    const std::string kit = base + ".join.sh";
    ASSERT_TRUE(FileExists(kit));
    const std::string text = ReadText(kit);
    EXPECT_EQ(text.find(c.fileName), std::string::npos) << "the kit holds no name of the set";

    CliResult joined = CChildProcess({c.shell, kit}, dir.path()).Wait();
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(FilesEqual(source, base));

    // An existing joined file is left as it is.
    CliResult again = CChildProcess({c.shell, kit}, dir.path()).Wait();
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already there"), std::string::npos) << again.err;
    fs::remove(base);

    // A damaged chip of the right size: the checksum refuses, and nothing is named or left.
    {
        std::fstream chip(ChipName(base, 2), std::ios::binary | std::ios::in | std::ios::out);
        chip.seekp(100);
        chip.put('!');
    }
    CliResult damaged = CChildProcess({c.shell, kit}, dir.path()).Wait();
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("does not match its checksum"), std::string::npos) << damaged.err;
    EXPECT_FALSE(fs::exists(base));
    EXPECT_FALSE(fs::exists(base + ".join-part"));

    // A missing chip is named before anything is written.
    fs::remove(ChipName(base, 3));
    CliResult missing = CChildProcess({c.shell, kit}, dir.path()).Wait();
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Chip 3 of 4 is missing"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(base + ".join-part"));
}

const KitCase kKits[] = {
    {"plainDash", "dash", "film.avi"},
    {"quotesDash", "dash", "it's \"q\".bin"},
    {"dollarBash", "bash", "$HOME $(id) `id`.bin"},
    {"percentAmpersandDash", "dash", "100% & more;rm x.bin"},
    {"newlineBash", "bash", "a\nb.bin"},
    {"newlineDash", "dash", "a\nb.bin"},
    {"leadingDashBash", "bash", "-rf --x.bin"},
    {"leadingDashDash", "dash", "-x-y"},
    {"globBash", "bash", "*?[a].bin"},
};
INSTANTIATE_TEST_SUITE_P(Names, CliJoinKit, ::testing::ValuesIn(kKits),
                         [](const auto& test) { return std::string(test.param.name); });

// Run as the kit's comment says, from the chips' folder by its bare name; without a list the
// size alone is checked.
TEST(CliJoinKitRelative, JoinsFromItsOwnFolder)
{
    TempDir dir;
    fs::create_directories(dir.file("set"));
    WritePatternFile(dir.file("f.bin"), 2 * kMiB + 1, 4);
    ASSERT_EQ(RunCli({"split", dir.file("f.bin"), "--size", "1", "--to", dir.file("set"), "--join-kit"}).status, 0);
    EXPECT_NE(ReadText(dir.file("set/f.bin.join.sh")).find("\nsum=\n"), std::string::npos);
    EXPECT_EQ(Shell("cd '" + dir.file("set") + "' && sh f.bin.join.sh > /dev/null"), 0);
    EXPECT_TRUE(FilesEqual(dir.file("f.bin"), dir.file("set/f.bin")));
    // A second split may replace its own kits, never a file of the user's at their names.
    ASSERT_EQ(RunCli({"split", dir.file("f.bin"), "--size", "1", "--to", dir.file("set"), "--join-kit"}).status, 0);
    WriteFile(dir.file("set/f.bin.join.cmd"), {'m', 'i', 'n', 'e'});
    CliResult refused = RunCli({"split", dir.file("f.bin"), "--size", "1", "--to", dir.file("set"), "--join-kit"});
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(ReadText(dir.file("set/f.bin.join.cmd")), "mine");
}

// The cmd kit: CRLF lines, the set's name only from the kit's own name, every chip number
// listed, the size and digest as given, and the checks in their order.
TEST(JoinKitCmd, HoldsTheNumbersAndChecks)
{
    const std::string digest(64, 'a');
    const std::string text = JoinKitCmdText(12, 12345, digest);
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "every line ends in CRLF";
    const struct {
        const char* name;
        std::string line;
    } lines[] = {
        {"echoOff", "@echo off\r\n"},
        {"noDelayedExpansion", "setlocal EnableExtensions DisableDelayedExpansion\r\n"},
        {"size", "set \"size=12345\"\r\n"},
        {"digest", "set \"sum=" + digest + "\"\r\n"},
        {"nameFromItself", "set \"name=%~n0\"\r\nset \"name=%name:~0,-5%\"\r\n"},
        {"everyChipChecked", "for %%n in (01 02 03 04 05 06 07 08 09 10 11 12) do if not exist \"%out%.D%%n\""},
        {"firstChipCopied", "copy /b \"%out%.D01\" \"%out%.join-part\" >nul"},
        {"restAppended", "for %%n in (02 03 04 05 06 07 08 09 10 11 12) do copy /b \"%out%.join-part\" + \"%out%.D%%n\""},
        {"sizeChecked", "if not \"%%~zf\"==\"%size%\""},
        {"hashed", "certutil -hashfile \"%out%.join-part\" SHA256"},
        {"compared", "if /i not \"%got%\"==\"%sum%\""},
        {"renamedLast", "ren \"%out%.join-part\" \"%%~nxf\""},
    };
    size_t nAt = 0;
    for (const auto& line : lines) {
        const size_t nFound = text.find(line.line, nAt);
        ASSERT_NE(nFound, std::string::npos) << line.name;
        nAt = nFound;
    }
    // Without a list there is no digest, and the check is skipped.
    const std::string plain = JoinKitCmdText(2, 7, "");
    EXPECT_NE(plain.find("set \"sum=\"\r\nset \"name"), std::string::npos);
    EXPECT_NE(plain.find("if not defined sum goto named"), std::string::npos);
    EXPECT_NE(plain.find("for %%n in (02) do copy"), std::string::npos);
}

}  // namespace
