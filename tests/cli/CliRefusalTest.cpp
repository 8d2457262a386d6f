// Every way tarvex-cli refuses before a run: its message (the dialogs' own where they have one),
// its exit status, and that nothing was written.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The folders of one case: in/ holds sources and sets, out/ is where a run would write.
struct Area {
    // Both are paths without a trailing slash, so a row appends "/name". The test creates both
    // folders before setUp runs.
    std::string in, out;
};

struct RefusalCase {
    const char* name;
    // Prepares in/ and gives the command line.
    std::function<std::vector<std::string>(const Area&)> setUp;
    // 2 when the command line itself is wrong, 3 when the source, set or destination is unfit, 4
    // when the source or chosen chip named on the command line is not there.
    int nStatus;
    // A fragment looked for anywhere in standard error. Rows start it at "/in/" or "/out/" because
    // the temporary folder in front of that differs from run to run.
    const char* message;
};

// Failures print the case's name, not its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliRefusal, SaysWhyAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    Area area{dir.file("in"), dir.file("out")};
    fs::create_directories(area.in);
    fs::create_directories(area.out);
    // setUp has to run before the two listings below: it puts files into in/, and in
    // MergeOutputExists into out/ as well, which would otherwise count as written by the program.
    const auto args = c.setUp(area);
    const auto inBefore = FolderEntries(area.in);
    const auto outBefore = FolderEntries(area.out);

    CliResult r = RunCli(args);
    // EXPECT rather than ASSERT, so a wrong status still lets the message and both folders be
    // checked in the same run.
    EXPECT_EQ(r.status, c.nStatus) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // rfind with position 0 can match only at the very start, so nothing may be printed ahead of
    // the program's name.
    EXPECT_EQ(r.err.rfind("tarvex-cli: ", 0), 0u) << r.err;
    // in/ is compared too, since a refused run must not leave anything beside the source or the
    // chips either.
    EXPECT_EQ(FolderEntries(area.in), inBefore);
    EXPECT_EQ(FolderEntries(area.out), outBefore);
}

// Writes in/src with nSize bytes and puts sizeArgs between the source and --to, giving for
// instance: split in/src --size 1 --to out. Rows that omit --to or aim it elsewhere build their
// own list.
std::vector<std::string> SplitOf(const Area& a, uint64_t nSize, std::vector<std::string> sizeArgs)
{
    WritePatternFile(a.in + "/src", nSize, 1);
    std::vector<std::string> args{"split", a.in + "/src"};
    args.insert(args.end(), sizeArgs.begin(), sizeArgs.end());
    args.insert(args.end(), {"--to", a.out});
    return args;
}

// Only builds the command line; the row must have put the chosen file into in/ first.
// MergeChosenMissing relies on this by creating nothing.
std::vector<std::string> MergeOf(const Area& a, const std::string& chosen, std::vector<std::string> extra = {})
{
    std::vector<std::string> args{"merge", a.in + "/" + chosen, "--to", a.out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Shared by the empty source and the one of exactly 1 MiB. The smallest chip is 1 MiB, so no
// smaller --size could be suggested to them; one byte more, as in SplitOnePartUnderWholeMiB, and
// the message recommends --size 1 instead.
const char* const kTooSmall = "is too small to split: two chips need more than 1 MiB";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefusal,
    ::testing::Values(
        RefusalCase{"NoCommand", [](const Area&) { return std::vector<std::string>{}; }, 2, "no command given"},
        RefusalCase{"UnknownCommand", [](const Area&) { return std::vector<std::string>{"cut"}; }, 2,
                    "unknown command 'cut'"},
        RefusalCase{"SplitWithoutSource",
                    [](const Area& a) { return std::vector<std::string>{"split", "--size", "1", "--to", a.out}; }, 2,
                    "missing SOURCE"},
        RefusalCase{"SplitSizeZero", [](const Area& a) { return SplitOf(a, kMiB, {"--size", "0"}); }, 2,
                    "invalid chip size '"},
        RefusalCase{"SplitSizeNotANumber", [](const Area& a) { return SplitOf(a, kMiB, {"--size", "1.5"}); }, 2,
                    "invalid chip size '"},
        RefusalCase{"SplitSizeBeyondTyping", [](const Area& a) { return SplitOf(a, kMiB, {"--size", "2097152G"}); },
                    2, "invalid chip size '"},
        RefusalCase{"SplitSizeAndParts",
                    [](const Area& a) { return SplitOf(a, kMiB, {"--size", "1", "--parts", "2"}); }, 2,
                    "one of --size and --parts"},
        RefusalCase{"SplitPartsAboveHundred", [](const Area& a) { return SplitOf(a, kMiB, {"--parts", "101"}); }, 2,
                    "--parts takes"},
        RefusalCase{"SplitWithoutFolder",
                    [](const Area& a) {
                        // With --to given, this source and size are refused with status 3 for
                        // being too small (SplitOneMiBSource). Status 2 here shows that the
                        // missing option is reported before the source is judged.
                        WritePatternFile(a.in + "/src", kMiB, 1);
                        return std::vector<std::string>{"split", a.in + "/src", "--size", "1"};
                    },
                    2, "missing --to DIR"},
        RefusalCase{"SplitMergeOption", [](const Area& a) { return SplitOf(a, kMiB, {"--size", "1", "--force"}); },
                    2, "'--force' is not an option of split"},
        RefusalCase{"SplitSourceSmallerThanChip", [](const Area& a) { return SplitOf(a, 2 * kMiB - 1, {"--size", "2"}); },
                    3, "(2097151 bytes) makes fewer than 2 chips of 2 MiB, and a set of one chip does not merge; use --size 1 or less"},
        RefusalCase{"SplitEmptySource", [](const Area& a) { return SplitOf(a, 0, {"--size", "1"}); }, 3, kTooSmall},
        RefusalCase{"SplitOneMiBSource", [](const Area& a) { return SplitOf(a, kMiB, {"--size", "1"}); }, 3, kTooSmall},
        RefusalCase{"SplitGibChipOverSmallSource", [](const Area& a) { return SplitOf(a, 3 * kMiB, {"--size", "1G"}); },
                    3, "makes fewer than 2 chips of 1024 MiB, and a set of one chip does not merge; use --size 2 or less"},
        RefusalCase{"SplitOnePartUnderWholeMiB", [](const Area& a) { return SplitOf(a, kMiB + 1, {"--parts", "1"}); },
                    3, "makes fewer than 2 chips of 2 MiB, and a set of one chip does not merge; use --size 1 or less"},
        RefusalCase{"SplitOneChipOfExactlyTheSize", [](const Area& a) { return SplitOf(a, 4 * kMiB, {"--size", "4"}); },
                    3, "(4194304 bytes) makes fewer than 2 chips of 4 MiB, and a set of one chip does not merge; use --size 3 or less"},
        RefusalCase{"SplitPartsOne", [](const Area& a) { return SplitOf(a, 4 * kMiB, {"--parts", "1"}); },
                    3, "makes fewer than 2 chips of 4 MiB"},
        RefusalCase{"SplitHundredAndOneChips",
                    [](const Area& a) {
                        // 104857601 bytes fill 100 chips of 1 MiB and leave one byte for a 101st.
                        // At --size 2 the same source makes 51 chips, and --parts 100 also arrives
                        // at 2 MiB, because a hundredth of it is just over 1 MiB and is rounded
                        // up.
                        WriteSparsePatternFile(a.in + "/src", 100 * kMiB + 1);
                        return std::vector<std::string>{"split", a.in + "/src", "--size", "1", "--to", a.out};
                    },
                    3, "(104857601 bytes) needs more than 100 chips of 1 MiB; use --size 2 or --parts 100"},
        RefusalCase{"SplitMissingSource",
                    [](const Area& a) {
                        // in/gone is never created. A missing source gives status 4, whereas a
                        // missing destination folder gives 3.
                        return std::vector<std::string>{"split", a.in + "/gone", "--size", "1", "--to", a.out};
                    },
                    4, "/in/gone': No such file or directory"},
        RefusalCase{"SplitFifoSource",
                    [](const Area& a) {
                        // Nobody opens the other end. An ordinary blocking open for reading would
                        // wait for a writer, so the program has to learn the file's type without
                        // one.
                        mkfifo((a.in + "/pipe").c_str(), 0644);
                        return std::vector<std::string>{"split", a.in + "/pipe", "--size", "1", "--to", a.out};
                    },
                    3, "/in/pipe' is not a regular file"},
        RefusalCase{"SplitFolderSource",
                    [](const Area& a) {
                        return std::vector<std::string>{"split", a.in, "--size", "1", "--to", a.out};
                    },
                    3, "/in' is not a regular file"},
        RefusalCase{"SplitIntoMissingFolder",
                    [](const Area& a) {
                        // 2 MiB at --size 1 makes exactly two chips, a valid split, so the
                        // destination is the sole reason to refuse. Creating out/no on the user's
                        // behalf would show up in the listing of out/.
                        WritePatternFile(a.in + "/src", 2 * kMiB, 1);
                        return std::vector<std::string>{"split", a.in + "/src", "--size", "1", "--to", a.out + "/no"};
                    },
                    3, "/out/no' does not exist"},
        RefusalCase{"SplitIntoAFile",
                    [](const Area& a) {
                        // The destination exists but is the source file itself, which must be told
                        // apart from a folder that does not exist.
                        WritePatternFile(a.in + "/src", 2 * kMiB, 1);
                        return std::vector<std::string>{"split", a.in + "/src", "--size", "1", "--to", a.in + "/src"};
                    },
                    3, "/in/src' is not a folder"},
        RefusalCase{"SplitIntoAFolderNameTooLong",
                    [](const Area& a) {
                        WritePatternFile(a.in + "/src", 2 * kMiB, 1);
                        // 5000 characters exceed the limits Linux sets for one name (255 bytes)
                        // and for a path (4096), so the lookup fails with an error other than "not
                        // found" and needs its own message.
                        return std::vector<std::string>{"split", a.in + "/src", "--size", "1", "--to",
                                                        a.out + "/" + std::string(5000, 'x')};
                    },
                    3, "destination folder name too long for this system: '"},
        RefusalCase{"MergeUnfinishedSet",
                    [](const Area& a) {
                        // The -1 leaves the header chip out. All three chips are in order, and the
                        // message names f.DQK although the user chose f.D02, so the header's path
                        // is derived from the chip's.
                        WriteSet(a.in + "/f", {kMiB, kMiB, 3}, -1);
                        return MergeOf(a, "f.D02");
                    },
                    3, "/in/f.DQK' is missing: the set is unfinished"},
        RefusalCase{"MergeHeaderCountsOne",
                    [](const Area& a) {
                        // The count agrees with the single chip present, yet it is refused: a set
                        // has at least two chips.
                        WriteSet(a.in + "/f", {kMiB}, 1);
                        return MergeOf(a, "f.DQK");
                    },
                    3, "bad header chip: '"},
        RefusalCase{"MergeHeaderCountsZero",
                    [](const Area& a) {
                        // Choosing a chip instead of the header does not get round the header's
                        // count, which is read all the same.
                        WriteSet(a.in + "/f", {kMiB, 5}, 0);
                        return MergeOf(a, "f.D01");
                    },
                    3, "bad header chip: '"},
        RefusalCase{"MergeHeaderShort",
                    [](const Area& a) {
                        WriteSet(a.in + "/f", {kMiB, 5}, -1);
                        // A header chip is four bytes, the count with its lowest byte first. These
                        // two would give the correct count of 2 if the rest were taken as zero, so
                        // it is the length that must be refused.
                        WriteHeader(a.in + "/f", {2, 0});
                        return MergeOf(a, "f.DQK");
                    },
                    3, "bad header chip: '"},
        RefusalCase{"MergeMiddleChipMissing",
                    [](const Area& a) {
                        WriteSet(a.in + "/f", {kMiB, kMiB, 3}, 3);
                        // Chips 1 and 3 remain and the header still says 3, so looking at the
                        // first and last chip would not reveal the hole.
                        fs::remove(a.in + "/f.D02");
                        return MergeOf(a, "f.DQK");
                    },
                    3, "cannot join: '"},
        RefusalCase{"MergeHeaderCountsMoreThanThere",
                    [](const Area& a) {
                        // The header promises five chips and three exist, so f.D04 is the first
                        // one missing and the one named. The status is 3, not 4, because the
                        // chosen f.DQK was found.
                        WriteSet(a.in + "/f", {kMiB, kMiB, kMiB}, 5);
                        return MergeOf(a, "f.DQK");
                    },
                    3, "/in/f.D04': No such file or directory"},
        RefusalCase{"MergeChipOfOtherSize",
                    [](const Area& a) {
                        // Chips before the last must share one size; only the last may be shorter.
                        // The second is one byte short: 1048576 - 1 = 1048575.
                        WriteSet(a.in + "/f", {kMiB, kMiB - 1, 3}, 3);
                        return MergeOf(a, "f.DQK");
                    },
                    3, "/in/f.D02' holds 1048575 bytes"},
        RefusalCase{"MergeChipIsAFolder",
                    [](const Area& a) {
                        WriteSet(a.in + "/f", {kMiB, kMiB, 3}, 3);
                        // The name must be free before a folder can take it. The path then exists,
                        // so a check for existence alone would accept it.
                        fs::remove(a.in + "/f.D03");
                        fs::create_directory(a.in + "/f.D03");
                        return MergeOf(a, "f.DQK");
                    },
                    3, "/in/f.D03' is not a regular file"},
        RefusalCase{"MergeOutputExists",
                    [](const Area& a) {
                        WriteSet(a.in + "/f", {kMiB, 3}, 2);
                        // The joined file takes the chips' name without the suffix, here out/f.
                        // The set itself is sound and would merge if that name were free.
                        WriteFile(a.out + "/f", {9, 9});
                        return MergeOf(a, "f.DQK");
                    },
                    3, "/out/f' already exists; give --force to replace it"},
        RefusalCase{"MergeVerifyWithoutChecksums",
                    [](const Area& a) {
                        // This set has no checksum list beside it. It would merge without
                        // --verify, which turns the missing list into a refusal.
                        WriteSet(a.in + "/f", {kMiB, 3}, 2);
                        return MergeOf(a, "f.DQK", {"--verify"});
                    },
                    3, "cannot read '"},
        RefusalCase{"MergeNotAChipName",
                    [](const Area& a) {
                        // The file exists, so the refusal comes from its name and not from a
                        // failed lookup.
                        WriteFile(a.in + "/notes.txt", {1});
                        return MergeOf(a, "notes.txt");
                    },
                    3, "' is not a chip (NAME.D01 to NAME.D100) or a header chip (NAME.DQK)"},
        RefusalCase{"MergeChipNumberZero",
                    [](const Area& a) {
                        // Looks like a chip's name and exists, but numbering starts at 1.
                        WriteFile(a.in + "/f.D00", {1});
                        return MergeOf(a, "f.D00");
                    },
                    3, "is not a chip"},
        RefusalCase{"MergeChosenMissing", [](const Area& a) { return MergeOf(a, "f.DQK"); }, 4,
                    "/in/f.DQK': No such file or directory"},
        RefusalCase{"MergeWithoutFolder",
                    [](const Area& a) {
                        // A complete, mergeable set, which leaves the absent --to as the one thing
                        // wrong.
                        WriteSet(a.in + "/f", {kMiB, 3}, 2);
                        return std::vector<std::string>{"merge", a.in + "/f.DQK"};
                    },
                    2, "missing --to DIR"},
        RefusalCase{"VerifyTakesNoFolder",
                    [](const Area& a) {
                        // f.DQK is never written, yet the status is 2 and not 4: options are
                        // checked before the set is looked for.
                        return std::vector<std::string>{"verify", a.in + "/f.DQK", "--to", a.out};
                    },
                    2, "'--to' is not an option of verify"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
