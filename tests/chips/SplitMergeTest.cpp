// Whole runs of the two workers that end normally, what they refuse before writing, and sources
// or chips that change while a run reads them.

#include "WorkerHarness.h"

#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/WorkerInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Another program changing a file that a worker reads: nNewSize < 0 appends one block, else the
// file is cut to nNewSize bytes.
void ChangeFile(const std::string& path, long nNewSize)
{
    if (nNewSize < 0) std::ofstream(path, std::ios::app | std::ios::binary) << std::string(kKiB64, 'x');
    else EXPECT_EQ(::truncate(path.c_str(), nNewSize), 0);
}

template <class T>
std::string CaseName(const testing::TestParamInfo<T>& info)
{
    return info.param.name;
}

struct RoundTrip {
    const char* name;
    size_t nSourceSize;
    UINT nChips;
    int nChosenChip;  // the file picked in the merge: 0 for the header chip, else that chip
    StartBy start;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class SplitThenMerge : public testing::TestWithParam<RoundTrip> {};

// Splits a source into 1 MiB chips as the split dialog sizes it, then merges the set back from
// the file the user picks, deriving every path as the merge dialog does.
TEST_P(SplitThenMerge, GivesTheSourceBack)
{
    const RoundTrip& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.file("in"));
    fs::create_directories(dir.file("chips"));
    fs::create_directories(dir.file("out"));
    const std::string source = dir.file("in/film.avi");
    const std::string base = dir.file("chips/film.avi");
    const std::string output = dir.file("out/film.avi");
    WritePatternFile(source, c.nSourceSize, 7);
    const auto sourceBytes = ReadFile(source);
    // Leftovers of an earlier, bigger set: chip 1 is replaced, a higher chip stays as it is, and
    // its longer header chip gives way to one of exactly four bytes.
    const auto stale = PatternBytes(3 * kMiB, 99);
    WriteFile(ChipFile(base, 1), stale);
    const int nStaleChip = int(c.nChips) + 2;
    WriteFile(ChipFile(base, nStaleChip), stale);
    WriteFile(HeaderFile(base), {BYTE(nStaleChip), 0, 0, 0, 7, 7, 7, 7, 7, 7});
    // An older, longer file of the output's name, which the merge replaces.
    WriteFile(output, PatternBytes(1000, 98));
    fs::resize_file(output, c.nSourceSize + 1000);

    CHIPCOUNT count = PlanSplit(source, dir.file("chips"), 1);
    ASSERT_EQ(count.verdict, ChipCountVerdict::ok);
    ASSERT_EQ(count.nChips, c.nChips);
    RunRecord split = RunWorker(kSplitWorker, 0, c.start);
    ExpectOrderlyEnd(kSplitWorker, split, TR_FINISHED);
    EXPECT_EQ(split.ProgressCount(kSplitWorker), BlockTotal(c.nSourceSize));

    for (UINT i = 1; i <= c.nChips; ++i) {
        const size_t nExpected = i < c.nChips ? kMiB : c.nSourceSize - (c.nChips - 1) * kMiB;
        ASSERT_EQ(FileSize(ChipFile(base, int(i))), nExpected) << "chip " << i;
    }
    EXPECT_FALSE(FileExists(ChipFile(base, int(c.nChips) + 1)));
    EXPECT_EQ(ReadFile(ChipFile(base, nStaleChip)), stale);
    const auto header = ReadFile(HeaderFile(base));
    ASSERT_EQ(header.size(), HEADER_CHIP_SIZE);
    BYTE headerBytes[HEADER_CHIP_SIZE];
    std::copy(header.begin(), header.end(), headerBytes);
    EXPECT_EQ(DecodeChipCount(headerBytes), c.nChips);
    EXPECT_EQ(ReadFile(source), sourceBytes);

    const CString strChosen = c.nChosenChip ? ChipPath(CString::FromUtf8(base), c.nChosenChip)
                                            : HeaderChipPath(CString::FromUtf8(base));
    ASSERT_EQ(HeaderPathOf(strChosen).ToUtf8(), HeaderFile(base));
    const CString strTarget = PathInFolder(CString::FromUtf8(dir.file("out")), OutputNameOf(strChosen));
    SetMergeInputs(strTarget.ToUtf8(), ChipBaseOf(strChosen).ToUtf8(), DecodeChipCount(headerBytes));
    const UINT nRange = MergeProgressRange(FileSize(ChipFile(base, 1)), FileSize(ChipFile(base, int(c.nChips))), c.nChips);
    EXPECT_EQ(nRange, BlockTotal(c.nSourceSize));

    RunRecord merge = RunWorker(kMergeWorker, 0, c.start);
    ExpectOrderlyEnd(kMergeWorker, merge, TR_FINISHED);
    EXPECT_EQ(merge.ProgressCount(kMergeWorker), nRange);
    EXPECT_TRUE(ReadFile(output) == sourceBytes) << "the merged file differs from the source";
    EXPECT_FALSE(FileExists(output + ".part"));
    EXPECT_TRUE(g_mergeWorker.failure.GetPartialPath().IsEmpty());
    // Nothing but the set and the output: no temporary file is left behind.
    size_t nEntries = 0;
    for (const auto& e : fs::directory_iterator(dir.file("out"))) nEntries += e.path().filename().string()[0] == '.';
    for (const auto& e : fs::directory_iterator(dir.file("chips"))) nEntries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(nEntries, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitThenMerge,
    testing::Values(RoundTrip{"oneChip", kMiB, 1, 0, StartBy::starter},
                    RoundTrip{"chipPlus1", kMiB + 1, 2, 0, StartBy::threadProc},
                    RoundTrip{"exactChips", 3 * kMiB, 3, 0, StartBy::starter},
                    RoundTrip{"blocksNotChips", 40 * kKiB64, 3, 2, StartBy::threadProc},
                    RoundTrip{"shortLastBlock", 2 * kMiB + 100000, 3, 0, StartBy::starter},
                    RoundTrip{"hundredChosenByChip5", 100 * kMiB, 100, 5, StartBy::starter}),
    CaseName<RoundTrip>);

struct SplitPlan {
    const char* name;
    size_t nSourceSize;  // the source on disk
    UINT nChips, nBlocksPerChip;
    ULONGLONG nMeasured;  // the size the plan was made for
};
void PrintTo(const SplitPlan& c, std::ostream* os) { *os << c.name; }

class SplitRefuses : public testing::TestWithParam<SplitPlan> {};

// A plan that does not make a whole set of the source as it is now is refused before any file is
// written: a source that changed since it was measured, or inputs no dialog would give. An older
// set of the same name stays as it was.
TEST_P(SplitRefuses, APlanThatDoesNotFitTheSource)
{
    const SplitPlan& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("data.bin");
    fs::create_directories(dir.file("out"));
    const std::string base = dir.file("out/data.bin");
    WritePatternFile(source, c.nSourceSize, 3);
    const auto oldChip = PatternBytes(1000, 4);
    WriteFile(ChipFile(base, 1), oldChip);
    WriteFile(HeaderFile(base), {1, 0, 0, 0});
    SetSplitInputs(source, dir.file("out"), c.nChips, c.nBlocksPerChip, c.nMeasured);

    RunRecord run = RunWorker(kSplitWorker);
    ExpectOrderlyEnd(kSplitWorker, run, TR_IO_FAILED);
    EXPECT_EQ(run.ProgressCount(kSplitWorker), 0u);
    const CString strFailure = CString::FromUtf8(FailureText(g_comminuteWorker));
    EXPECT_NE(strFailure.Find(CString::FromUtf8(source)), -1) << strFailure.ToUtf8();
    EXPECT_EQ(ReadFile(ChipFile(base, 1)), oldChip);
    EXPECT_EQ(ReadFile(HeaderFile(base)), (std::vector<unsigned char>{1, 0, 0, 0}));
    EXPECT_FALSE(FileExists(ChipFile(base, 2)));
}

INSTANTIATE_TEST_SUITE_P(
    Plans, SplitRefuses,
    testing::Values(SplitPlan{"sourceShrunkSinceMeasured", kMiB + kMiB / 2, 3, 16, 2 * kMiB + 1},
                    SplitPlan{"sourceGrownSinceMeasured", 3 * kMiB, 2, 16, 2 * kMiB},
                    SplitPlan{"emptySource", 0, 2, 16, 0},
                    SplitPlan{"noBlocksPerChip", kMiB, 3, 0, kMiB},
                    SplitPlan{"moreChipsThanTheSourceFills", kMiB, 3, 16, kMiB}),
    CaseName<SplitPlan>);

struct SourceChange {
    const char* name;
    size_t nSourceSize;
    UINT nChangeAt;        // the progress message at which the source changes
    long nNewSize;         // the source's size afterwards; -1: one more block appended
};
void PrintTo(const SourceChange& c, std::ostream* os) { *os << c.name; }

class SplitSourceChanges : public testing::TestWithParam<SourceChange> {};

// A source that grows or shrinks while it is being split gives no header chip and no "Finished":
// the run fails and names the source.
TEST_P(SplitSourceChanges, DuringTheRunIsAFailure)
{
    const SourceChange& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("film.avi");
    fs::create_directories(dir.file("out"));
    WritePatternFile(source, c.nSourceSize, 5);
    ASSERT_EQ(PlanSplit(source, dir.file("out"), 1).verdict, ChipCountVerdict::ok);
    const std::string base = dir.file("out/film.avi");
    WriteFile(HeaderFile(base), {3, 0, 0, 0});

    RunRecord run = RunWorker(kSplitWorker, 0, StartBy::starter, {}, [&](UINT nBlock) {
        if (nBlock == c.nChangeAt) ChangeFile(source, c.nNewSize);
    });
    ExpectOrderlyEnd(kSplitWorker, run, TR_IO_FAILED);
    const CString strFailure = CString::FromUtf8(FailureText(g_comminuteWorker));
    EXPECT_NE(strFailure.Find(CString::FromUtf8(source)), -1) << strFailure.ToUtf8();
    EXPECT_FALSE(FileExists(HeaderFile(base))) << "a header chip for a set that does not hold the source";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SplitSourceChanges,
    testing::Values(SourceChange{"grownInTheLastChip", kSourceSize, 20, -1},
                    SourceChange{"grownAfterTheLastWholeChip", 3 * kMiB, 40, -1},
                    SourceChange{"shrunkInChip2", kSourceSize, 20, long(kMiB + kMiB / 2)},
                    SourceChange{"shrunkToAChipBoundary", kSourceSize, 20, long(2 * kMiB)}),
    CaseName<SourceChange>);

struct MergeSet {
    const char* name;
    std::vector<size_t> chipSizes;
    UINT nTotal;
};
void PrintTo(const MergeSet& c, std::ostream* os) { *os << c.name; }

class MergeReads : public testing::TestWithParam<MergeSet> {};

// The merge worker copies whatever each chip holds until a short read, and only the chips the
// total names (the dialog checks the set's shape before it starts the worker).
TEST_P(MergeReads, WhatTheChipsHold)
{
    const MergeSet& c = GetParam();
    TempDir dir;
    const std::string base = dir.file("set.bin");
    std::vector<std::vector<unsigned char>> chips;
    for (size_t i = 0; i < c.chipSizes.size(); ++i) {
        chips.push_back(PatternBytes(c.chipSizes[i], 10 + i));
        WriteFile(ChipFile(base, int(i + 1)), chips.back());
    }
    const std::string output = dir.file("merged.bin");
    WriteFile(output, PatternBytes(5 * kMiB, 1));
    SetMergeInputs(output, base, c.nTotal);

    RunRecord run = RunWorker(kMergeWorker);
    ExpectOrderlyEnd(kMergeWorker, run, TR_FINISHED);
    std::vector<std::vector<unsigned char>> named(chips.begin(), chips.begin() + std::min<size_t>(c.nTotal, chips.size()));
    size_t nBlocks = 0;
    for (const auto& chip : named) nBlocks += BlockTotal(chip.size());
    EXPECT_EQ(run.ProgressCount(kMergeWorker), nBlocks);
    EXPECT_TRUE(ReadFile(output) == Concat(named));
    for (size_t i = 0; i < chips.size(); ++i) EXPECT_EQ(ReadFile(ChipFile(base, int(i + 1))), chips[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, MergeReads,
    testing::Values(MergeSet{"oddSizes", {2 * kKiB64, 0, 100, kKiB64 + 1}, 4},
                    MergeSet{"chipsBeyondTheTotal", {kKiB64, kKiB64, kKiB64}, 2},
                    MergeSet{"shortFirstChip", {kKiB64 / 2, 3 * kKiB64}, 2}),
    CaseName<MergeSet>);

// Another tool's pieces set.bin.001 … go through the same worker: joined in number order, the
// set's own chips beside them left out, the output taking piece 1's mode under the umask.
TEST(MergeNumberedPieces, JoinedInOrderWithPieceOnesMode)
{
    TempDir dir;
    const std::string base = dir.file("set.bin");
    std::vector<std::vector<unsigned char>> pieces;
    for (int i = 1; i <= 3; ++i) {
        pieces.push_back(PatternBytes(i < 3 ? 2 * kKiB64 : 1000, 40 + i));
        WriteFile(base + ".00" + std::to_string(i), pieces.back());
    }
    WriteFile(ChipFile(base, 1), PatternBytes(kKiB64, 7));
    ASSERT_EQ(::chmod((base + ".001").c_str(), 0640), 0);
    const mode_t umaskWas = ::umask(027);
    const std::string output = dir.file("merged.bin");
    ASSERT_EQ(SetMergeInputs(CString::FromUtf8(output), CString::FromUtf8(base), 3, 3), InputsFit::ok);

    RunRecord run = RunWorker(kMergeWorker);
    ::umask(umaskWas);
    g_nMergePieceDigits = 0;
    ExpectOrderlyEnd(kMergeWorker, run, TR_FINISHED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), size_t(5));
    EXPECT_TRUE(ReadFile(output) == Concat(pieces));
    EXPECT_EQ(fs::status(output).permissions(), fs::perms(0640));
}

// A total of no chips would replace the output with an empty file; it is refused with the older
// file left as it was.
TEST(MergeRefuses, ATotalOfNoChips)
{
    TempDir dir;
    const std::string base = dir.file("set.bin");
    WriteFile(ChipFile(base, 1), PatternBytes(kKiB64));
    const std::string output = dir.file("merged.bin");
    const auto older = PatternBytes(5000, 1);
    WriteFile(output, older);
    SetMergeInputs(output, base, 0);

    RunRecord run = RunWorker(kMergeWorker);
    ExpectOrderlyEnd(kMergeWorker, run, TR_IO_FAILED);
    EXPECT_EQ(ReadFile(output), older);
    EXPECT_FALSE(FileExists(output + ".part"));
}

class MergeMissingChip : public testing::TestWithParam<int> {};

// The chips before the missing one are kept beside the target under the partial name, and the
// older file of the target's name stays whole, not cut to what had been merged.
TEST_P(MergeMissingChip, KeepsTheOlderOutputAndThePartial)
{
    const int nMissing = GetParam();
    TempDir dir;
    const std::string base = dir.file("set.bin");
    std::vector<std::vector<unsigned char>> chips;
    for (int i = 1; i <= 5; ++i) {
        chips.push_back(PatternBytes(100000, 20 + i));
        if (i != nMissing) WriteFile(ChipFile(base, i), chips.back());
    }
    const std::string output = dir.file("merged.bin");
    const auto older = PatternBytes(kMiB, 1);
    WriteFile(output, older);
    SetMergeInputs(output, base, 5);

    RunRecord run = RunWorker(kMergeWorker);
    ExpectOrderlyEnd(kMergeWorker, run, TR_OPEN_FAILED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), size_t(2 * (nMissing - 1)));
    EXPECT_EQ(ReadFile(output), older);
    EXPECT_TRUE(ReadFile(output + ".part") == Concat(std::vector(chips.begin(), chips.begin() + nMissing - 1)));
    EXPECT_EQ(g_mergeWorker.failure.GetPartialPath().ToUtf8(), output + ".part");
    for (int i = 1; i <= 5; ++i)
        if (i != nMissing) {
            EXPECT_EQ(ReadFile(ChipFile(base, i)), chips[size_t(i - 1)]);
        }
}

INSTANTIATE_TEST_SUITE_P(Chips, MergeMissingChip, testing::Values(1, 3, 5),
                         [](const auto& test) { return "chip" + std::to_string(test.param); });

struct ChipChange {
    const char* name;
    UINT nChangeAt;   // the progress message at which chip 2 changes
    long nNewSize;    // chip 2's size afterwards; -1: one more block appended
};
void PrintTo(const ChipChange& c, std::ostream* os) { *os << c.name; }

class MergeChipChanges : public testing::TestWithParam<ChipChange> {};

// A chip that grows or shrinks while it is being merged fails the run, naming the chip; the
// target keeps its older file.
TEST_P(MergeChipChanges, DuringTheRunIsAFailure)
{
    const ChipChange& c = GetParam();
    TempDir dir;
    const std::string base = dir.file("film.avi");
    for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), PatternBytes(i < 3 ? kMiB : 100000, 30 + i));
    const std::string output = dir.file("out.avi");
    const auto older = PatternBytes(777, 2);
    WriteFile(output, older);
    SetMergeInputs(output, base, 3);
    const std::string chip2 = ChipFile(base, 2);

    RunRecord run = RunWorker(kMergeWorker, 0, StartBy::starter, {}, [&](UINT nBlock) {
        if (nBlock == c.nChangeAt) ChangeFile(chip2, c.nNewSize);
    });
    ExpectOrderlyEnd(kMergeWorker, run, TR_IO_FAILED);
    EXPECT_NE(FailureText(g_mergeWorker).find(chip2), std::string::npos) << FailureText(g_mergeWorker);
    EXPECT_EQ(ReadFile(output), older);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MergeChipChanges,
    testing::Values(ChipChange{"grown", 20, -1}, ChipChange{"shrunk", 20, long(kMiB / 2)},
                    ChipChange{"grownAfterItsLastBlock", 32, -1}),
    CaseName<ChipChange>);

}  // namespace
