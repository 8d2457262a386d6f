// split --checksum, verify, sha256sum -c and merge --verify through the real program, at the
// sizes where chip arithmetic goes wrong: a last chip of one block or one byte, an exact number
// of chips, the hundredth chip, a chip size picked by --parts, and a sparse source above 4 GiB.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct RoundTripCase {
    const char* name;
    uint64_t nSourceSize;
    std::vector<std::string> sizeArgs;
    unsigned nChips;
    uint64_t nChipSize;  // bytes of every chip but the last
    bool bSparse;
};

// Failures print the case's name, not its bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CliRoundTrip, SplitVerifyMergeGiveTheSourceBack)
{
    const RoundTripCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Hashing a set over 4 GiB three times takes the instrumented build many minutes; the sizes
    // past 32 bits are the plain build's to check, the memory and threads the smaller cases'.
    if (c.nSourceSize > (uint64_t(1) << 32)) GTEST_SKIP() << "too large for a sanitizer's build";
#endif
    TempDir dir;
    const std::string source = dir.file("film.avi");
    fs::create_directories(dir.file("set"));
    fs::create_directories(dir.file("back"));
    if (c.bSparse) WriteSparsePatternFile(source, c.nSourceSize);
    else WritePatternFile(source, c.nSourceSize, 5);

    std::vector<std::string> args{"split", source};
    args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
    args.insert(args.end(), {"--to", dir.file("set"), "--checksum"});
    CliResult split = RunCli(args);
    ASSERT_EQ(split.status, 0) << split.err;
    // Quiet on success, as GNU tools are; standard error is no terminal here, so no progress.
    EXPECT_EQ(split.out, "");
    EXPECT_EQ(split.err, "");

    const std::string base = dir.file("set/film.avi");
    for (unsigned i = 1; i <= c.nChips; ++i) {
        const uint64_t nWant = i < c.nChips ? c.nChipSize : c.nSourceSize - (c.nChips - 1) * c.nChipSize;
        EXPECT_EQ(FileSize(ChipName(base, int(i))), nWant) << "chip " << i;
    }
    EXPECT_FALSE(FileExists(ChipName(base, int(c.nChips + 1))));
    const auto header = ReadFile(base + ".DQK");
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24, int(c.nChips));

    // The checksum file is sha256sum's own format: the chips check here, and the whole file's
    // line names the joined file, which is not here yet. (Left out for the largest source, where
    // it would only hash the same gigabytes once more.)
    if (c.nSourceSize < 1024 * kMiB) {
        EXPECT_EQ(Shell("cd '" + dir.file("set") + "' && sha256sum --quiet -c --ignore-missing film.avi.sha256"), 0);
        EXPECT_NE(ReadText(base + ".sha256").find(Sha256Of(source) + "  film.avi\n"), std::string::npos);
    }

    CliResult verify = RunCli({"verify", base + ".DQK", "--verbose"});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("every checksum matches"), std::string::npos) << verify.out;

    // Any chip names the set: here the last one.
    CliResult merge = RunCli({"merge", ChipName(base, int(c.nChips)), "--to", dir.file("back"), "--verify"});
    ASSERT_EQ(merge.status, 0) << merge.err;
    EXPECT_EQ(merge.out, "");
    EXPECT_EQ(merge.err, "");
    EXPECT_TRUE(FilesEqual(source, dir.file("back/film.avi")));
    EXPECT_EQ(FolderEntries(dir.file("back")), std::vector<std::string>{"film.avi"});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CliRoundTrip,
    ::testing::Values(
        RoundTripCase{"LastChipOneBlock", kMiB + 65536, {"--size", "1"}, 2, kMiB, false},
        RoundTripCase{"LastChipOneByte", 2 * kMiB + 1, {"--size", "1M"}, 3, kMiB, false},
        RoundTripCase{"ExactlyThreeChips", 6 * kMiB, {"--size=2"}, 3, 2 * kMiB, false},
        RoundTripCase{"BlockMultipleNotChipMultiple", 5 * kMiB + 3 * 65536, {"--size", "2MiB"}, 3, 2 * kMiB, false},
        RoundTripCase{"HundredChips", 100 * kMiB, {"--size", "1"}, 100, kMiB, true},
        RoundTripCase{"PartsPicksTheSmallestSize", 10 * kMiB + 5, {"--parts", "4"}, 4, 3 * kMiB, false},
        RoundTripCase{"PartsExactFit", 8 * kMiB, {"--parts", "4"}, 4, 2 * kMiB, false},
        RoundTripCase{"Fat32Above4GiBSparse", 4 * 1024 * kMiB + 1, {"--size", "fat32"}, 2, 4095 * kMiB, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Merging into the chips' own folder puts the joined file where its checksum line expects it,
// and then sha256sum -c checks every line.
TEST(CliChecksumFile, Sha256sumChecksEveryLineOnceJoinedBesideTheChips)
{
    TempDir dir;
    WritePatternFile(dir.file("a b.bin"), 3 * kMiB + 7, 2);
    fs::create_directories(dir.file("set"));
    ASSERT_EQ(RunCli({"split", dir.file("a b.bin"), "--size", "1", "--to", dir.file("set"), "--checksum"}).status, 0);
    ASSERT_EQ(RunCli({"merge", dir.file("set/a b.bin.DQK"), "--to", dir.file("set")}).status, 0);
    EXPECT_EQ(Shell("cd '" + dir.file("set") + "' && sha256sum --quiet --strict -c 'a b.bin.sha256'"), 0);
    const std::string text = ReadText(dir.file("set/a b.bin.sha256"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

// A name with a backslash is written escaped, as sha256sum writes it, and still checks.
TEST(CliChecksumFile, NameWithBackslashIsEscaped)
{
    TempDir dir;
    WritePatternFile(dir.file("odd\\name"), 2 * kMiB + 1, 2);
    fs::create_directories(dir.file("set"));
    ASSERT_EQ(RunCli({"split", dir.file("odd\\name"), "--size", "1", "--to", dir.file("set"), "--checksum"}).status, 0);
    const std::string text = ReadText(dir.file("set/odd\\name.sha256"));
    EXPECT_EQ(text.substr(0, 1), "\\");
    EXPECT_EQ(Shell("cd '" + dir.file("set") + "' && sha256sum --quiet -c --ignore-missing 'odd\\name.sha256'"), 0);
    EXPECT_EQ(RunCli({"verify", dir.file("set/odd\\name.D01")}).status, 0);
}

// A split without --checksum takes away the list of an earlier set, which no longer fits.
TEST(CliChecksumFile, PlainSplitRemovesAnEarlierList)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB, 2);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path(), "--checksum"}).status, 0);
    ASSERT_TRUE(FileExists(dir.file("f.sha256")));
    WritePatternFile(dir.file("f"), 3 * kMiB, 9);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path()}).status, 0);
    EXPECT_FALSE(FileExists(dir.file("f.sha256")));
    EXPECT_EQ(RunCli({"verify", dir.file("f.DQK")}).status, 0);
}

// A second split over an earlier set of the same name: the list describes the new chips, not
// the old ones that lay under the same names while the copy ran.
TEST(CliChecksumFile, SplitOverAnEarlierSetListsTheNewChips)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB + 3, 2);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path(), "--checksum"}).status, 0);
    WritePatternFile(dir.file("f"), 3 * kMiB + 3, 11);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path(), "--checksum"}).status, 0);
    EXPECT_EQ(Shell("cd '" + dir.path() + "' && sha256sum --quiet -c --ignore-missing f.sha256"), 0);
    EXPECT_NE(ReadText(dir.file("f.sha256")).find(Sha256Of(dir.file("f")) + "  f\n"), std::string::npos);
}

TEST(CliMerge, ForceReplacesAnExistingOutput)
{
    TempDir dir;
    WriteSet(dir.file("f"), {kMiB, kMiB, 10}, 3);
    fs::create_directories(dir.file("out"));
    WriteFile(dir.file("out/f"), {1, 2, 3});
    CliResult r = RunCli({"merge", dir.file("f.D01"), "--to", dir.file("out"), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileSize(dir.file("out/f")), 2 * kMiB + 10);
}

TEST(CliHelp, ListsTheCommandsAndEveryExitStatus)
{
    CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* text : {"split SOURCE", "merge CHIP-OR-HEADER", "verify CHIP-OR-HEADER", "  0 ", "  1 ", "  2 ",
                             "  3 ", "  4 ", "  5 ", "  130 "})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

}  // namespace
