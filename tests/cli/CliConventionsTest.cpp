// tarvex-cli as the tools beside it behave: --version anywhere, --dry-run, --verbose, a failed
// write to standard output, and file names that are not UTF-8.

#include "CliFixture.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The rfind from position 0 can only match at the very start, so it is a prefix test. The last
// case names a chip that was never made and / as its target, so --version has to win before the
// other arguments are acted on.
TEST(CliConventions, VersionAnywhereGnuStyle)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"split", "--version"}, {"merge", "x.DQK", "--to", "/", "--version"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << args.size();
        EXPECT_EQ(r.out.rfind("tarvex-cli (Tarvex) ", 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(CliConventions, DryRunPrintsThePlanAndWritesNothing)
{
    TempDir dir;
    // With 2 MiB chips, 5 MiB + 1 byte gives 2 MiB, 2 MiB and 1 MiB + 1, hence the plan's 3 chips
    // and its last name f.D03.
    WritePatternFile(dir.file("f"), 5 * kMiB + 1, 3);
    fs::create_directories(dir.file("set"));
    CliResult split = RunCli({"split", dir.file("f"), "--size", "2", "--to", dir.file("set"), "--dry-run"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, "'" + dir.file("f") + "': 3 chips of 2 MiB: '" + dir.file("set/f.D01") + "' to '" +
                             dir.file("set/f.D03") + "', then '" + dir.file("set/f.DQK") + "'\n");
    EXPECT_TRUE(FolderEntries(dir.file("set")).empty());

    // The header holds 2, the number of chips, and the sizes add up to 1048576 + 7 = 1048583, the
    // total the plan must state.
    WriteSet(dir.file("g"), {kMiB, 7}, 2);
    CliResult merge = RunCli({"merge", dir.file("g.DQK"), "--to", dir.file("set"), "--dry-run"});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_NE(merge.out.find("2 chips, 1048583 bytes, to '" + dir.file("set/g") + "'"), std::string::npos) << merge.out;
    EXPECT_TRUE(FolderEntries(dir.file("set")).empty());
}

TEST(CliConventions, AFailedWriteToStandardOutputFailsTheCommand)
{
    TempDir dir;
    WriteSet(dir.file("g"), {kMiB, 7}, 2);
    // Every write to /dev/full fails with ENOSPC. The run goes through the shell for the
    // redirection, with standard error kept in a file so that its exact text can be compared.
    EXPECT_EQ(Shell("'" + CliPath() + "' verify '" + dir.file("g.DQK") + "' --verbose > /dev/full 2>'" +
                    dir.file("err") + "'"),
              5);
    EXPECT_EQ(ReadText(dir.file("err")), "tarvex-cli: write error on standard output: No space left on device\n");
    EXPECT_EQ(Shell("'" + CliPath() + "' --help > /dev/full 2>/dev/null"), 5);
}

// A Latin-1 name is bytes the program carries through: split, verify and merge find its files,
// the joined file has the very same name, and messages show it escaped on one line.
TEST(CliConventions, NameThatIsNotUtf8RoundTrips)
{
    TempDir dir;
    // The space after \xe9 also ends the hex escape, which would swallow any hex digit that
    // followed. The newline makes the name a test of one-line messages too.
    const std::string name = "caf\xe9 \n.bin";
    // Cut at 1 MiB, this gives two full chips and a third of 9 bytes, so .D03 is the last.
    WritePatternFile(dir.file(name), 2 * kMiB + 9, 4);
    fs::create_directories(dir.file("set"));
    fs::create_directories(dir.file("back"));
    CliResult split = RunCli({"split", dir.file(name), "--size", "1", "--to", dir.file("set"), "--checksum", "--verbose"});
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_TRUE(FileExists(dir.file("set/" + name + ".D03")));
    // Byte 0xE9 is 233, octal 351, so it shows as $'\351' in shell quoting, and the newline as
    // $'\n'.
    EXPECT_NE(split.out.find("/caf'$'\\351'' '$'\\n''.bin': 3 chips"), std::string::npos) << split.out;
    EXPECT_EQ(RunCli({"verify", dir.file("set/" + name + ".D02")}).status, 0);
    CliResult merge = RunCli({"merge", dir.file("set/" + name + ".DQK"), "--to", dir.file("back"), "--verify"});
    ASSERT_EQ(merge.status, 0) << merge.err;
    EXPECT_TRUE(FilesEqual(dir.file(name), dir.file("back/" + name)));

    fs::remove(dir.file("set/" + name + ".D02"));
    CliResult broken = RunCli({"verify", dir.file("set/" + name + ".DQK")});
    EXPECT_EQ(broken.status, 1);
    // The name itself holds a newline, so printing it raw would raise this count above 1.
    EXPECT_EQ(std::count(broken.err.begin(), broken.err.end(), '\n'), 1) << broken.err;
    EXPECT_NE(broken.out.find("$'\\351'' '$'\\n''.bin.D02': missing\n"), std::string::npos) << broken.out;
}

// The bash completion the package installs: commands, each command's options, presets, and only
// chip and header-chip names where a set is asked for.
TEST(CliConventions, BashCompletion)
{
    TempDir dir;
    for (const char* name : {"film.DQK", "film.D07", "film.D100", "film.R01", "notes.txt", "raw.001", "raw.crc"})
        WriteFile(dir.file(name), {1});
    const std::string script = SourceDir() + "/packaging/tarvex-cli.bash-completion";
    // Runs the completion as bash would for a line whose last word is being typed: COMP_CWORD is
    // the last index, so a trailing "" stands for a word not yet begun. The words land inside a
    // single-quoted bash -c script and so must hold no single quote. extglob is set at start-up
    // because bash needs it on before it parses extended patterns. Sorting makes the result
    // independent of the order of COMPREPLY.
    auto complete = [&](const std::string& words) {
        const std::string out = dir.file("out");
        const std::string command = "cd '" + dir.path() + "' && bash -O extglob -c 'source \"" + script +
                                    "\"; COMP_WORDS=(" + words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                    "_tarvex_cli; printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort' > '" + out + "'";
        EXPECT_EQ(Shell(command), 0) << words;
        return ReadText(out);
    };
    EXPECT_EQ(complete("tarvex-cli sp"), "split\n");
    EXPECT_EQ(complete("tarvex-cli rep"), "repair\n");
    EXPECT_EQ(complete("tarvex-cli split f --size e"), "email\n");
    EXPECT_EQ(complete("tarvex-cli verify --j"), "--json\n");
    EXPECT_EQ(complete("tarvex-cli merge --fo"), "--force\n");
    EXPECT_EQ(complete("tarvex-cli merge film.DQK --to \"\""), "-\n");
    // No suggestions come out as a lone newline, since printf runs its format once even without
    // arguments.
    EXPECT_EQ(complete("tarvex-cli split film.D07 --to \"\""), "\n");
    EXPECT_EQ(complete("tarvex-cli split --na"), "--name\n");
    EXPECT_EQ(complete("tarvex-cli verify film"), "film.D07\nfilm.D100\nfilm.DQK\nfilm.R01\n");
    EXPECT_EQ(complete("tarvex-cli verify raw"), "raw.001\nraw.crc\n");
}

}  // namespace
