// A cancel stored at each point where a worker looks for one. The test stores TS_CANCEL at the
// moment the k-th progress message is posted, so the worker's next test of its state sees it.

#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Opens the FIFO for writing, which waits for its reader (the worker) and lets the reader's open
// return, then writes bytes that a worker reading it would copy, and closes it.
void WriteToFifo(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto bytes = PatternBytes(1000);
    // Fails harmlessly when the worker has already closed its end.
    (void)!::write(fd, bytes.data(), bytes.size());
    ::close(fd);
}

struct SplitCancel {
    const char* name;
    UINT nCancelAt;
    std::vector<size_t> chipSizes;  // the chips on disk afterwards
};

class SplitCancelAt : public testing::TestWithParam<SplitCancel> {};

TEST_P(SplitCancelAt, KeepsWhatWasWrittenAndNoHeader)
{
    const SplitCancel& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("film.avi");
    std::filesystem::create_directories(dir.file("out"));
    WritePatternFile(source, kSourceSize, 5);
    const auto sourceBytes = ReadFile(source);
    ASSERT_EQ(PlanSplit(source, dir.file("out"), 1).nChips, 3u);

    RunRecord run = RunWorker(kSplitWorker, c.nCancelAt);
    ExpectOrderlyEnd(kSplitWorker, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(kSplitWorker), c.nCancelAt);
    const std::string base = dir.file("out/film.avi");
    size_t nOffset = 0;
    for (size_t i = 0; i < c.chipSizes.size(); ++i) {
        const auto chip = ReadFile(ChipFile(base, int(i + 1)));
        EXPECT_EQ(chip.size(), c.chipSizes[i]) << "chip " << i + 1;
        EXPECT_TRUE(chip == Slice(sourceBytes, nOffset, chip.size())) << "chip " << i + 1;
        nOffset += chip.size();
    }
    EXPECT_FALSE(FileExists(ChipFile(base, int(c.chipSizes.size()) + 1)));
    EXPECT_FALSE(FileExists(HeaderFile(base)));
    EXPECT_EQ(ReadFile(source), sourceBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Points, SplitCancelAt,
    testing::Values(SplitCancel{"insideChip1", 5, {5 * kKiB64}},
                    SplitCancel{"betweenChips", 16, {kMiB}},
                    SplitCancel{"insideChip2", 20, {kMiB, 4 * kKiB64}},
                    SplitCancel{"afterTheLastBlock", kSourceBlocks, {kMiB, kMiB, 100000}}),
    [](const auto& info) { return std::string(info.param.name); });

class CancelAfterStart : public testing::TestWithParam<const WorkerKind*> {};

// A cancel stored right after the start, before the worker has opened its first file, is not
// lost: the starter's TS_RUNNING is the only one. That first file (the source, or chip 1) is a
// FIFO, so the worker cannot pass its open before the test has stored the cancel and opened the
// other end. The start runs on one CPU so that the new thread mostly gets going only once the
// test waits: a worker storing TS_RUNNING again would then wipe out the cancel.
TEST_P(CancelAfterStart, IsNotLost)
{
    const WorkerKind& w = *GetParam();
    const bool bSplit = &w == &kSplitWorker;
    IgnoreSigpipe();
    TempDir dir;
    const std::string fifo = bSplit ? dir.file("film.avi") : ChipFile(dir.file("film.avi"), 1);
    const std::string out = dir.file("out");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(out);
    if (bSplit) SetSplitInputs(fifo, out, 3, 16);
    else SetMergeInputs(out + "/film.avi", dir.file("film.avi"), 3);

    cpu_set_t cpusWas, one;
    ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof cpusWas, &cpusWas), 0);
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
    RunRecord run = RunWorker(w, 0, StartBy::starter, [&](CHeadlessTarget&) {
        w.kind.nState.store(TS_CANCEL);
        ::pthread_setaffinity_np(::pthread_self(), sizeof cpusWas, &cpusWas);
        WriteToFifo(fifo);
    });
    ExpectOrderlyEnd(w, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(w), 0u);
    if (bSplit) {
        EXPECT_TRUE(std::filesystem::is_empty(out)) << "no chip is created";
    } else {
        EXPECT_TRUE(IsRegularFile(out + "/film.avi"));
        EXPECT_EQ(FileSize(out + "/film.avi"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CancelAfterStart, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& info) { return std::string(info.param->pszName); });

struct MergeCancel {
    const char* name;
    UINT nCancelAt;
    size_t nOutputSize;
};

class MergeCancelAt : public testing::TestWithParam<MergeCancel> {};

class MergeChips {
public:
    // Chips of 1 MiB, 1 MiB and 100000 bytes; chip 2 is a FIFO when asked.
    explicit MergeChips(const TempDir& dir, bool bFifoChip2 = false)
        : base(dir.file("film.avi")), output(dir.file("merged.avi"))
    {
        const auto source = PatternBytes(kSourceSize, 6);
        chips = {Slice(source, 0, kMiB), Slice(source, kMiB, kMiB), Slice(source, 2 * kMiB, 100000)};
        for (int i = 1; i <= 3; ++i) {
            if (i == 2 && bFifoChip2) EXPECT_EQ(::mkfifo(ChipFile(base, 2).c_str(), 0600), 0);
            else WriteFile(ChipFile(base, i), chips[size_t(i - 1)]);
        }
        SetMergeInputs(output, base, 3);
    }
    std::string base, output;
    std::vector<std::vector<unsigned char>> chips;
};

TEST_P(MergeCancelAt, KeepsEveryBlockWritten)
{
    const MergeCancel& c = GetParam();
    TempDir dir;
    MergeChips set(dir);

    RunRecord run = RunWorker(kMergeWorker, c.nCancelAt);
    ExpectOrderlyEnd(kMergeWorker, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), c.nCancelAt);
    const auto output = ReadFile(set.output);
    EXPECT_EQ(output.size(), c.nOutputSize);
    EXPECT_TRUE(output == Slice(Concat(set.chips), 0, c.nOutputSize));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(ReadFile(ChipFile(set.base, i)), set.chips[size_t(i - 1)]);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MergeCancelAt,
    testing::Values(MergeCancel{"afterABlock", 5, 5 * kKiB64},
                    MergeCancel{"afterTheLastBlockOfChip1", 16, kMiB},
                    MergeCancel{"afterABlockOfChip2", 20, kMiB + 4 * kKiB64},
                    // The output is complete, yet the run reports the cancel.
                    MergeCancel{"afterTheLastBlockOfTheLastChip", kSourceBlocks, kSourceSize}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel that arrives while chip 2 is being opened: the chip is closed unread. Chip 2 is a FIFO,
// so the worker waits in its open until the test has stored the cancel and writes bytes that a
// worker reading the chip would copy.
TEST(MergeCancel, RightAfterAChipOpened)
{
    IgnoreSigpipe();
    TempDir dir;
    MergeChips set(dir, true);

    RunRecord run = RunWorker(kMergeWorker, 0, StartBy::starter, [&](CHeadlessTarget& target) {
        ASSERT_TRUE(WaitUntil([&] { return target.Count() >= 16 && OtherThreadInOpen(); }));
        g_nMergeState.store(TS_CANCEL);
        WriteToFifo(ChipFile(set.base, 2));
    });
    ExpectOrderlyEnd(kMergeWorker, run, TR_CANCELED);
    EXPECT_EQ(run.ProgressCount(kMergeWorker), 16u);
    EXPECT_TRUE(ReadFile(set.output) == set.chips[0]);
}

}  // namespace
