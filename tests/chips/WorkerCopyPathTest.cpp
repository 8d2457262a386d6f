// Both workers on both copy paths: the kernel's copy within one file system, in slices paced by
// how fast they go (the first of a run 64 blocks), and the buffer loop between two file systems,
// block by block. Chips of 5 MiB, so a chip takes more than one first slice.

#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr UINT kChipMiB = 5;
constexpr size_t kChip = kChipMiB * kMiB;
constexpr size_t kSize = 2 * kChip + 100000;   // chips of 80, 80 and 2 blocks
constexpr UINT kBlocks = 162;
constexpr UINT kSliceBlocks = FILECOPY_FIRST_SLICE / kKiB64;

enum class Path { kernel, buffer };

// A job of three 5 MiB chips read from in/ and written to out/; in/ is on a tmpfs of its own when
// the run is to go through the buffer loop, or when a test puts both on one small tmpfs.
class CCopyJob {
public:
    CCopyJob(const WorkerKind& w, const TempDir& dir) : bSplit(&w == &kSplitWorker), in(dir.file("in")), out(dir.file("out"))
    {
        whole = PatternBytes(kSize, 21);
    }
    void Make()
    {
        fs::create_directories(in);
        fs::create_directories(out);
        if (bSplit) {
            input = in + "/film.avi";
            base = out + "/film.avi";
            WriteFile(input, whole);
            ASSERT_EQ(PlanSplit(input, out, kChipMiB).nChips, 3u);
        } else {
            base = in + "/film.avi";
            output = out + "/film.avi";
            for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), Slice(whole, size_t(i - 1) * kChip, kChip));
            SetMergeInputs(output, base, 3);
        }
    }
    // What the run wrote, in order: the split's chips as far as they go, or the merge's output
    // (under its partial name when the run did not finish).
    std::vector<unsigned char> Produced() const
    {
        if (!bSplit) return ReadFile(FileExists(output) ? output : output + ".part");
        std::vector<unsigned char> bytes;
        for (int i = 1; i <= 3 && FileExists(ChipFile(base, i)); ++i) {
            const auto chip = ReadFile(ChipFile(base, i));
            bytes.insert(bytes.end(), chip.begin(), chip.end());
        }
        return bytes;
    }

    bool bSplit;
    std::string in, out, input, base, output;
    std::vector<unsigned char> whole;
};

struct PathCase {
    const char* name;
    Path path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class WorkerOnPath : public testing::TestWithParam<std::tuple<const WorkerKind*, PathCase>> {
protected:
    void SetUp() override
    {
        if (std::get<1>(GetParam()).path == Path::buffer) {
            tmpfs.emplace(dir.file("in"), 32 * kMiB);
            if (!tmpfs->IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        job.Make();
    }
    const WorkerKind& w = *std::get<0>(GetParam());
    TempDir dir;
    std::optional<CSmallTmpfs> tmpfs;
    CCopyJob job{w, dir};
};

// Either path gives the same files and the same messages: one per block, the short last one too.
TEST_P(WorkerOnPath, PostsOneMessagePerBlock)
{
    RunRecord run = RunWorker(w);
    ExpectOrderlyEnd(w, run, TR_FINISHED);
    EXPECT_EQ(run.ProgressCount(w), kBlocks);
    EXPECT_TRUE(job.Produced() == job.whole);
    if (job.bSplit) {
        EXPECT_EQ(FileSize(ChipFile(job.base, 1)), kChip);
        EXPECT_EQ(FileSize(ChipFile(job.base, 3)), 100000u);
        EXPECT_EQ(ReadFile(HeaderFile(job.base)), (std::vector<unsigned char>{3, 0, 0, 0}));
    }
}

// A cancel is seen after the slice in which it was stored: a block later in the buffer loop; in
// the kernel's copy at the end of that slice, which is the run's first 64 blocks or, later, ends
// no further than the chip. What was written is kept and counted.
struct CancelCase {
    const char* name;
    UINT nCancelAt;
    UINT nKernelLeast, nKernelMost;  // blocks written and posted on the kernel path
};

TEST_P(WorkerOnPath, HonoursACancelAfterTheSlice)
{
    const CancelCase cases[] = {
        {"inTheFirstSlice", 5, kSliceBlocks, kSliceBlocks},
        {"inTheRestOfChip1", 70, 70, 80},
        {"inChip2", 100, 100, 160},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(job.out);
        fs::create_directories(job.out);
        RunRecord run = RunWorker(w, c.nCancelAt);
        ExpectOrderlyEnd(w, run, TR_CANCELED);
        const UINT nBlocks = UINT(run.ProgressCount(w));
        if (std::get<1>(GetParam()).path == Path::kernel) {
            EXPECT_GE(nBlocks, c.nKernelLeast);
            EXPECT_LE(nBlocks, c.nKernelMost);
        } else {
            EXPECT_EQ(nBlocks, c.nCancelAt);
        }
        const auto produced = job.Produced();
        EXPECT_EQ(produced.size(), size_t(nBlocks) * kKiB64);
        EXPECT_TRUE(produced == Slice(job.whole, 0, produced.size()));
        if (job.bSplit) {
            EXPECT_FALSE(FileExists(ChipFile(job.base, int((nBlocks - 1) / 80) + 2))) << "no chip after the cancel";
            EXPECT_FALSE(FileExists(HeaderFile(job.base)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WorkerOnPath,
                         testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker),
                                          testing::Values(PathCase{"kernel", Path::kernel},
                                                          PathCase{"buffer", Path::buffer})),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param)->pszName) + "_" + std::get<1>(test.param).name;
                         });

class WorkerKernelFault : public testing::TestWithParam<const WorkerKind*> {};

// The kernel's copy fails with EIO at the first slice of chip 2: the run ends in order with what
// came before, and the failure names the file read.
TEST_P(WorkerKernelFault, CopyErrorEndsTheRunInOrder)
{
    const WorkerKind& w = *GetParam();
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    CCopyJob job(w, dir);
    job.Make();
    // The split's chip 1 takes two slices of the source, so chip 2 starts with the third copy.
    const std::string chip2 = ChipFile(job.base, 2);
    ChildRunRecord child = job.bSplit ? RunWorkerUnderStrace(w, job.input, "copy_file_range:error=EIO:when=3")
                                      : RunWorkerUnderStrace(w, chip2, "copy_file_range:error=EIO:when=1");
    ASSERT_TRUE(child.bRan) << "the run under strace did not end in order";
    EXPECT_EQ(child.nResult, TR_IO_FAILED);
    EXPECT_EQ(child.nProgress, 80u);
    const auto produced = job.Produced();
    EXPECT_TRUE(produced == Slice(job.whole, 0, kChip));
    EXPECT_NE(child.strFailure.find("Input/output error"), std::string::npos) << child.strFailure;
    EXPECT_NE(child.strFailure.find(job.bSplit ? job.input : chip2), std::string::npos) << child.strFailure;
    if (job.bSplit) {
        EXPECT_FALSE(FileExists(ChipFile(job.base, 3)));
        EXPECT_FALSE(FileExists(HeaderFile(job.base)));
    }
}

// One small tmpfs holds the input and the output, so the kernel copies until the space runs out.
TEST_P(WorkerKernelFault, DiskFullEndsTheRunInOrder)
{
    const WorkerKind& w = *GetParam();
    TempDir dir;
    CSmallTmpfs tmpfs(dir.file("small"), 16 * kMiB);
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    CCopyJob job(w, dir);
    job.in = dir.file("small/in");
    job.out = dir.file("small/out");
    job.Make();
    RunRecord run = RunWorker(w);
    ExpectOrderlyEnd(w, run, TR_IO_FAILED);
    const std::string strFailure = FailureText(w.kind);
    EXPECT_NE(strFailure.find("No space left on device"), std::string::npos) << strFailure;
    EXPECT_NE(strFailure.find(job.bSplit ? ChipFile(job.base, 2) : job.output), std::string::npos) << strFailure;
    const auto produced = job.Produced();
    EXPECT_LT(produced.size(), job.whole.size());
    EXPECT_TRUE(produced == Slice(job.whole, 0, produced.size()));
    EXPECT_LE(run.ProgressCount(w) * kKiB64, produced.size());
    if (job.bSplit) {
        EXPECT_FALSE(FileExists(ChipFile(job.base, 3)));
        EXPECT_FALSE(FileExists(HeaderFile(job.base)));
    }
}

// A merge killed as the kernel starts on chip 2 leaves the file at the target's name as it was;
// what it had written, chip 1, sits under a hidden temporary name beside it.
TEST(WorkerKernelKill, MergeKilledMidRunLeavesTheTargetAlone)
{
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    CCopyJob job(kMergeWorker, dir);
    job.Make();
    const auto older = PatternBytes(3000, 8);
    WriteFile(job.output, older);
    ChildRunRecord child = RunWorkerUnderStrace(kMergeWorker, ChipFile(job.base, 2), "copy_file_range:signal=SIGKILL:when=1");
    EXPECT_FALSE(child.bRan);
    EXPECT_EQ(ReadFile(job.output), older);
    EXPECT_FALSE(FileExists(job.output + ".part"));
    std::string strLeftover;
    EXPECT_TRUE(OnlyAnEmptyLockIsLeft(job.out, {"film.avi"}, strLeftover)) << strLeftover;
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerKernelFault, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

}  // namespace
