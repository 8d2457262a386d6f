// Whole runs of the two workers that end normally, and the merge's reading of odd chip sets.

#include "WorkerHarness.h"

#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {


struct RoundTrip {
    const char* name;
    size_t nSourceSize;
    UINT nChips;
    int nChosenChip;  // the file picked in the merge: 0 for the header chip, else that chip
    StartBy start;
};

class SplitThenMerge : public testing::TestWithParam<RoundTrip> {};

// Splits a source into 1 MiB chips as the split dialog sizes it, then merges the set back from
// the file the user picks, deriving every path as the merge dialog does.
TEST_P(SplitThenMerge, GivesTheSourceBack)
{
    const RoundTrip& c = GetParam();
    TempDir dir;
    std::filesystem::create_directories(dir.file("in"));
    std::filesystem::create_directories(dir.file("chips"));
    std::filesystem::create_directories(dir.file("out"));
    const std::string source = dir.file("in/film.avi");
    const std::string base = dir.file("chips/film.avi");
    const std::string output = dir.file("out/film.avi");
    WritePatternFile(source, c.nSourceSize, 7);
    const auto sourceBytes = ReadFile(source);
    // Leftovers of an earlier, bigger set: chip 1 is overwritten, a higher chip stays as it is.
    const auto stale = PatternBytes(3 * kMiB, 99);
    WriteFile(ChipFile(base, 1), stale);
    const int nStaleChip = int(c.nChips) + 2;
    WriteFile(ChipFile(base, nStaleChip), stale);
    // An older, longer file of the output's name, which the merge must cut to the source's size.
    WriteFile(output, PatternBytes(1000, 98));
    std::filesystem::resize_file(output, c.nSourceSize + 1000);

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
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitThenMerge,
    testing::Values(RoundTrip{"oneChip", kMiB, 1, 0, StartBy::starter},
                    RoundTrip{"chipPlus1", kMiB + 1, 2, 0, StartBy::threadProc},
                    RoundTrip{"exactChips", 3 * kMiB, 3, 0, StartBy::starter},
                    RoundTrip{"blocksNotChips", 40 * kKiB64, 3, 2, StartBy::threadProc},
                    RoundTrip{"shortLastBlock", 2 * kMiB + 100000, 3, 0, StartBy::starter},
                    RoundTrip{"hundredChosenByChip5", 100 * kMiB, 100, 5, StartBy::starter}),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitPlan {
    const char* name;
    size_t nSourceSize;
    UINT nChips, nBlocksPerChip;
    std::vector<size_t> chipSizes;
};

class SplitPlanned : public testing::TestWithParam<SplitPlan> {};

// The split follows its inputs, not the source's size: a source that changed since it was
// measured, or blocks per chip that no dialog would give.
TEST_P(SplitPlanned, FollowsTheInputs)
{
    const SplitPlan& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("data.bin");
    WritePatternFile(source, c.nSourceSize, 3);
    const auto sourceBytes = ReadFile(source);
    SetSplitInputs(source, dir.path(), c.nChips, c.nBlocksPerChip);

    RunRecord run = RunWorker(kSplitWorker);
    ExpectOrderlyEnd(kSplitWorker, run, TR_FINISHED);
    std::vector<std::vector<unsigned char>> chips;
    size_t nBlocks = 0;
    for (size_t i = 0; i < c.chipSizes.size(); ++i) {
        chips.push_back(ReadFile(ChipFile(dir.file("data.bin"), int(i + 1))));
        EXPECT_TRUE(IsRegularFile(ChipFile(dir.file("data.bin"), int(i + 1))));
        EXPECT_EQ(chips.back().size(), c.chipSizes[i]) << "chip " << i + 1;
        nBlocks += BlockTotal(c.chipSizes[i]);
    }
    EXPECT_FALSE(FileExists(ChipFile(dir.file("data.bin"), int(c.chipSizes.size()) + 1)));
    EXPECT_EQ(Concat(chips), Slice(sourceBytes, 0, Concat(chips).size()));
    EXPECT_EQ(run.ProgressCount(kSplitWorker), nBlocks);
    const auto header = ReadFile(HeaderFile(dir.file("data.bin")));
    EXPECT_EQ(header, (std::vector<unsigned char>{BYTE(c.nChips), 0, 0, 0})) << "the planned count, always";
}

INSTANTIATE_TEST_SUITE_P(
    Plans, SplitPlanned,
    testing::Values(SplitPlan{"sourceShrunk", kMiB + kMiB / 2, 3, 16, {kMiB, kMiB / 2, 0}},
                    SplitPlan{"sourceGrown", 3 * kMiB, 2, 16, {kMiB, kMiB}},
                    SplitPlan{"emptySource", 0, 2, 16, {0, 0}},
                    SplitPlan{"noBlocksPerChip", kMiB, 3, 0, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MergeSet {
    const char* name;
    std::vector<size_t> chipSizes;
    UINT nTotal;
};

class MergeReads : public testing::TestWithParam<MergeSet> {};

// The merge copies whatever each chip holds until a short read, and only the chips the total
// names: empty chips, chips of odd sizes and chips beyond the total included.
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
                    MergeSet{"shortFirstChip", {kKiB64 / 2, 3 * kKiB64}, 2},
                    MergeSet{"noChips", {kKiB64}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class MergeMissingChip : public testing::TestWithParam<int> {};

// The chips before the missing one are appended, the output is never shortened afterwards, and
// a missing chip 1 leaves an empty output where an older file stood.
TEST_P(MergeMissingChip, StopsThere)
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
    WriteFile(output, PatternBytes(kMiB, 1));
    SetMergeInputs(output, base, 5);

    RunRecord run = RunWorker(kMergeWorker);
    ExpectOrderlyEnd(kMergeWorker, run, TR_OPEN_FAILED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), size_t(2 * (nMissing - 1)));
    EXPECT_TRUE(ReadFile(output) == Concat(std::vector(chips.begin(), chips.begin() + nMissing - 1)));
    for (int i = 1; i <= 5; ++i)
        if (i != nMissing) {
            EXPECT_EQ(ReadFile(ChipFile(base, i)), chips[size_t(i - 1)]);
        }
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, MergeMissingChip, testing::Values(1, 3, 5));

}  // namespace
