// A cancel stored at each point where a worker looks for one. The test stores TS_CANCEL at the
// moment the k-th progress message is posted, so the worker's next test of its state sees it.

#include "WorkerHarness.h"

#include "framework/testing/CHeldThreadStarts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

template <class T>
std::string CaseName(const testing::TestParamInfo<T>& info)
{
    return info.param.name;
}

struct SplitCancel {
    const char* name;
    UINT nCancelAt;
    std::vector<size_t> chipSizes;  // the chips on disk afterwards
};
void PrintTo(const SplitCancel& c, std::ostream* os) { *os << c.name; }

class SplitCancelAt : public testing::TestWithParam<SplitCancel> {};

// The folder already holds a complete set of the same name; the cancelled split must not leave
// its header chip beside the new chips, which a merge would then take for a whole set.
TEST_P(SplitCancelAt, KeepsWhatWasWrittenAndNoHeader)
{
    const SplitCancel& c = GetParam();
    TempDir dir;
    // Block by block, as the buffer loop copies between two file systems: the source on a tmpfs.
    CSmallTmpfs tmpfs(dir.file("in"), 8 * kMiB);
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string source = dir.file("in/film.avi");
    fs::create_directories(dir.file("out"));
    WritePatternFile(source, kSourceSize, 5);
    const auto sourceBytes = ReadFile(source);
    ASSERT_EQ(PlanSplit(source, dir.file("out"), 1).nChips, 3u);
    const std::string base = dir.file("out/film.avi");
    for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), PatternBytes(i < 3 ? kMiB : 100000, 40 + i));
    WriteFile(HeaderFile(base), {3, 0, 0, 0});

    RunRecord run = RunWorker(kSplitWorker, c.nCancelAt);
    ExpectOrderlyEnd(kSplitWorker, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(kSplitWorker), c.nCancelAt);
    size_t nOffset = 0;
    for (size_t i = 0; i < c.chipSizes.size(); ++i) {
        const auto chip = ReadFile(ChipFile(base, int(i + 1)));
        EXPECT_EQ(chip.size(), c.chipSizes[i]) << "chip " << i + 1;
        EXPECT_TRUE(chip == Slice(sourceBytes, nOffset, chip.size())) << "chip " << i + 1;
        nOffset += chip.size();
    }
    EXPECT_FALSE(FileExists(HeaderFile(base)));
    EXPECT_EQ(ReadFile(source), sourceBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Points, SplitCancelAt,
    testing::Values(SplitCancel{"insideChip1", 5, {5 * kKiB64}},
                    SplitCancel{"betweenChips", 16, {kMiB}},
                    SplitCancel{"insideChip2", 20, {kMiB, 4 * kKiB64}},
                    SplitCancel{"afterTheLastBlock", kSourceBlocks, {kMiB, kMiB, 100000}}),
    CaseName<SplitCancel>);

class CancelAfterStart : public testing::TestWithParam<const WorkerKind*> {};

// A cancel stored right after the start is not lost, however late the worker's thread gets going:
// the thread is held before its procedure until the cancel is stored, so a worker that stored
// TS_RUNNING again when it got going would wipe out the cancel every time.
TEST_P(CancelAfterStart, IsNotLost)
{
    const WorkerKind& w = *GetParam();
    const bool bSplit = &w == &kSplitWorker;
    TempDir dir;
    const std::string out = dir.file("out");
    fs::create_directories(out);
    const std::string base = dir.file("film.avi");
    if (bSplit) {
        WritePatternFile(base, kSourceSize);
        ASSERT_EQ(PlanSplit(base, out, 1).nChips, 3u);
    } else {
        for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), PatternBytes(kMiB));
        SetMergeInputs(out + "/film.avi", base, 3);
    }

    CHeldThreadStarts held;
    RunRecord run = RunWorker(w, 0, StartBy::starter, [&](CHeadlessTarget& target) {
        EXPECT_EQ(w.kind.nState.load(), TS_RUNNING) << "the dialog may close only while this is not TS_RUNNING";
        w.kind.nState.store(TS_CANCEL);
        EXPECT_EQ(target.Count(), 0u);
        held.Release();
    });
    held.Release();
    ExpectOrderlyEnd(w, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(w), 0u);
    if (bSplit) {
        EXPECT_TRUE(fs::is_empty(out)) << "no chip is created";
    } else {
        EXPECT_FALSE(FileExists(out + "/film.avi"));
        EXPECT_EQ(FileSize(out + "/film.avi.part"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CancelAfterStart, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

struct MergeCancel {
    const char* name;
    UINT nCancelAt;
    size_t nOutputSize;
};
void PrintTo(const MergeCancel& c, std::ostream* os) { *os << c.name; }

class MergeCancelAt : public testing::TestWithParam<MergeCancel> {};

class MergeChips {
public:
    // Chips of 1 MiB, 1 MiB and 100000 bytes, and an older file at the output's name.
    explicit MergeChips(const TempDir& dir)
        : base(dir.file("film.avi")), output(dir.file("merged.avi")), older(PatternBytes(3000, 8))
    {
        const auto source = PatternBytes(kSourceSize, 6);
        chips = {Slice(source, 0, kMiB), Slice(source, kMiB, kMiB), Slice(source, 2 * kMiB, 100000)};
        for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), chips[size_t(i - 1)]);
        WriteFile(output, older);
        SetMergeInputs(output, base, 3);
    }
    std::string base, output;
    std::vector<unsigned char> older;
    std::vector<std::vector<unsigned char>> chips;
};

// Every block written so far is kept under the partial name, and the older output stays whole.
TEST_P(MergeCancelAt, KeepsEveryBlockWritten)
{
    const MergeCancel& c = GetParam();
    TempDir dir;
    MergeChips set(dir);
    // Block by block, as the buffer loop copies between two file systems: the output on a tmpfs.
    CSmallTmpfs tmpfs(dir.file("out"), 8 * kMiB);
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    set.output = dir.file("out/merged.avi");
    WriteFile(set.output, set.older);
    SetMergeInputs(set.output, set.base, 3);

    RunRecord run = RunWorker(kMergeWorker, c.nCancelAt);
    ExpectOrderlyEnd(kMergeWorker, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), c.nCancelAt);
    const auto partial = ReadFile(set.output + ".part");
    EXPECT_EQ(partial.size(), c.nOutputSize);
    EXPECT_TRUE(partial == Slice(Concat(set.chips), 0, c.nOutputSize));
    EXPECT_EQ(g_mergeWorker.failure.GetPartialPath().ToUtf8(), set.output + ".part");
    EXPECT_EQ(ReadFile(set.output), set.older);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ReadFile(ChipFile(set.base, i)), set.chips[size_t(i - 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MergeCancelAt,
    testing::Values(MergeCancel{"afterABlock", 5, 5 * kKiB64},
                    MergeCancel{"afterTheLastBlockOfChip1", 16, kMiB},
                    MergeCancel{"afterABlockOfChip2", 20, kMiB + 4 * kKiB64},
                    // The output is complete, yet the run reports the cancel.
                    MergeCancel{"afterTheLastBlockOfTheLastChip", kSourceBlocks, kSourceSize}),
    CaseName<MergeCancel>);

// A cancel that arrives while chip 2 is being opened: the chip is closed unread. strace raises a
// signal at the worker's open of chip 2, whose handler stores the cancel.
TEST(MergeCancel, RightAfterAChipOpened)
{
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    MergeChips set(dir);

    ChildRunRecord child = RunWorkerUnderStrace(kMergeWorker, ChipFile(set.base, 2), "openat:signal=SIGUSR1", true);
    ASSERT_TRUE(child.bRan) << "the run under strace did not end in order";
    EXPECT_EQ(child.nResult, TR_CANCELED);
    EXPECT_EQ(child.nProgress, 16u);
    EXPECT_TRUE(ReadFile(set.output + ".part") == set.chips[0]);
    EXPECT_EQ(ReadFile(set.output), set.older);
}

}  // namespace
