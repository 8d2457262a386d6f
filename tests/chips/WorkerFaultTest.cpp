// Both workers against real faults of the files they read and write, and against a start that
// goes wrong. Every run must end in order: the right code, TS_IDLE, the done message last,
// nothing deleted, the files read left as they were.

#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;

// One healthy job for either worker, read from in/ and written to out/: the split of a three-chip
// source, or the merge of a three-chip set.
class CJob {
public:
    CJob(const WorkerKind& w, const std::string& strIn, const std::string& strOut)
        : bSplit(&w == &kSplitWorker), in(strIn), out(strOut), whole(PatternBytes(kSourceSize, 9))
    {
        fs::create_directories(in);
        fs::create_directories(out);
        if (bSplit) {
            base = out + "/film.avi";
            input = in + "/film.avi";
            output = ChipFile(base, 2);
            inputs[input] = whole;
        } else {
            base = in + "/film.avi";
            input = ChipFile(base, 2);
            output = out + "/film.avi";
            for (int i = 1; i <= 3; ++i) inputs[ChipFile(base, i)] = Slice(whole, size_t(i - 1) * kMiB, kMiB);
        }
        for (const auto& [path, bytes] : inputs) WriteFile(path, bytes);
    }

    void SetInputs() const
    {
        if (bSplit) SetSplitInputs(input, out, 3, 16);
        else SetMergeInputs(output, base, 3);
    }

    // What the run wrote, in order: the split's chips up to the first one that is missing, is
    // not a regular file or is strStop; the merge's output.
    std::vector<unsigned char> Produced(const std::string& strStop = {}) const
    {
        if (!bSplit) return ReadFile(output);
        std::vector<unsigned char> bytes;
        for (int i = 1; i <= 3 && ChipFile(base, i) != strStop && IsRegularFile(ChipFile(base, i)); ++i) {
            auto chip = ReadFile(ChipFile(base, i));
            bytes.insert(bytes.end(), chip.begin(), chip.end());
        }
        return bytes;
    }

    bool IsComplete() const { return Produced() == whole && (!bSplit || FileExists(HeaderFile(base))); }

    bool bSplit;
    std::string in, out, base, input, output;
    std::vector<unsigned char> whole;
    std::map<std::string, std::vector<unsigned char>> inputs;
};

enum class Fault {
    inputMissing,
    inputHeld,        // flock -x by another process
    inputIsFolder,    // opens, then every read fails with EISDIR
    inputReadError,   // the third read fails with EIO (strace)
    outputIsFolder,
    outputHeld,
    outputDiskFull,   // a link to /dev/full
    outputOnSmallTmpfs,
};

bool IsInputFault(Fault f)
{
    return f <= Fault::inputReadError;
}

// Nothing written: a split with no chip at all, a merge whose output could not be written.
constexpr long kNothing = -1;
// Some part of the whole, shorter than it, which the file system decides.
constexpr long kSomePrefix = -2;

struct FaultCase {
    const char* name;
    Fault fault;
    UINT nSplitResult;
    long nSplitKept;  // bytes of the source in the chips afterwards
    UINT nMergeResult;
    long nMergeKept;  // bytes in the output afterwards
    const char* pszReason;  // in the failure text, after the file's name
};

// Split faults hit the source or chip 2; merge faults hit chip 2 or the output.
const FaultCase kFaults[] = {
    {"inputMissing", Fault::inputMissing, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputHeld", Fault::inputHeld, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputIsFolder", Fault::inputIsFolder, TR_IO_FAILED, 0, TR_IO_FAILED, kMiB, "Is a directory"},
    {"inputReadError", Fault::inputReadError, TR_IO_FAILED, 2 * kKiB64, TR_IO_FAILED, kMiB + 2 * kKiB64, "Input/output error"},
    {"outputIsFolder", Fault::outputIsFolder, TR_IO_FAILED, kMiB, TR_IO_FAILED, kNothing, "Is a directory"},
    {"outputHeld", Fault::outputHeld, TR_IO_FAILED, kMiB, TR_IO_FAILED, kNothing, "Resource temporarily unavailable"},
    {"outputDiskFull", Fault::outputDiskFull, TR_IO_FAILED, kMiB, TR_IO_FAILED, kNothing, "No space left on device"},
    {"outputOnSmallTmpfs", Fault::outputOnSmallTmpfs, TR_IO_FAILED, kSomePrefix, TR_IO_FAILED, kSomePrefix, "No space left on device"},
};

class WorkerFault : public testing::TestWithParam<std::tuple<const WorkerKind*, FaultCase>> {};

TEST_P(WorkerFault, EndsInOrder)
{
    const WorkerKind& w = *std::get<0>(GetParam());
    const FaultCase& c = std::get<1>(GetParam());
    TempDir dir;
    std::optional<CSmallTmpfs> tmpfs;
    if (c.fault == Fault::outputOnSmallTmpfs) {
        tmpfs.emplace(dir.file("out"));
        if (!tmpfs->IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    CJob job(w, dir.file("in"), dir.file("out"));
    job.SetInputs();

    std::optional<CLockHolder> holder;
    const auto guard = PatternBytes(5000, 77);
    switch (c.fault) {
    case Fault::inputMissing:
        fs::remove(job.input);
        job.inputs.erase(job.input);
        break;
    case Fault::inputHeld:
        holder.emplace(job.input);
        break;
    case Fault::inputIsFolder:
        fs::remove(job.input);
        job.inputs.erase(job.input);
        fs::create_directory(job.input);
        break;
    case Fault::inputReadError:
        if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
        break;
    case Fault::outputIsFolder:
        fs::create_directory(job.output);
        break;
    case Fault::outputHeld:
        WriteFile(job.output, guard);
        holder.emplace(job.output);
        break;
    case Fault::outputDiskFull:
        fs::create_symlink("/dev/full", job.output);
        break;
    case Fault::outputOnSmallTmpfs:
        break;
    }
    if (holder && !holder->IsHeld()) GTEST_SKIP() << "flock(1) could not hold the file";

    UINT nResult;
    size_t nProgress;
    std::string strFailure;
    if (c.fault == Fault::inputReadError) {
        ChildRunRecord child = RunWorkerWithReadError(w, job.input, 3);
        ASSERT_TRUE(child.bRan) << "the run under strace did not end in order";
        nResult = child.nResult;
        nProgress = child.nProgress;
        strFailure = child.strFailure;
    } else {
        RunRecord run = RunWorker(w);
        ExpectOrderlyEnd(w, run, run.nResult);
        nResult = run.nResult;
        nProgress = run.ProgressCount(w);
        strFailure = w.kind.failure.Get().ToUtf8();
    }
    holder.reset();

    const UINT nExpected = job.bSplit ? c.nSplitResult : c.nMergeResult;
    const long nKept = job.bSplit ? c.nSplitKept : c.nMergeKept;
    EXPECT_EQ(nResult, nExpected);
    const bool bOutputPrepared = !IsInputFault(c.fault) && c.fault != Fault::outputOnSmallTmpfs;
    if (nKept == kNothing) {
        EXPECT_EQ(nProgress, 0u);
        if (job.bSplit) {
            EXPECT_TRUE(fs::is_empty(job.out)) << "no chip is created";
        }
    } else {
        const auto produced = job.Produced(bOutputPrepared ? job.output : std::string());
        EXPECT_TRUE(produced == Slice(job.whole, 0, produced.size())) << "what was written is the start of the whole";
        if (nKept == kSomePrefix) {
            EXPECT_LT(produced.size(), job.whole.size());
            EXPECT_LE(nProgress * kKiB64, produced.size());
        } else {
            EXPECT_EQ(produced.size(), size_t(nKept));
            EXPECT_EQ(nProgress, BlockTotal(ULONGLONG(nKept)));
        }
    }
    if (job.bSplit) {
        EXPECT_FALSE(FileExists(ChipFile(job.base, 3))) << "no chip after the failure";
        EXPECT_FALSE(FileExists(HeaderFile(job.base))) << "no header chip after a failure";
    }
    if (nExpected == TR_IO_FAILED) {
        const std::string where = c.fault == Fault::outputOnSmallTmpfs ? job.out
                                  : IsInputFault(c.fault)              ? job.input
                                                                       : job.output;
        EXPECT_NE(strFailure.find(where), std::string::npos) << strFailure;
        EXPECT_NE(strFailure.find(c.pszReason), std::string::npos) << strFailure;
    }
    for (const auto& [path, bytes] : job.inputs) EXPECT_EQ(ReadFile(path), bytes) << path << " was changed";
    if (c.fault == Fault::outputHeld) {
        EXPECT_EQ(ReadFile(job.output), guard) << "a held file is not emptied";
    }
    if (c.fault == Fault::outputIsFolder) {
        EXPECT_TRUE(IsDirectory(job.output) && fs::is_empty(job.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WorkerFault,
                         testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker), testing::ValuesIn(kFaults)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)->pszName) + "_" + std::get<1>(info.param).name;
                         });

// A healthy job for the worker under test.
class WorkerStart : public testing::TestWithParam<const WorkerKind*> {
protected:
    void SetUp() override { job.SetInputs(); }
    const WorkerKind& w = *GetParam();
    TempDir dir;
    CJob job{w, dir.file("in"), dir.file("out")};
};

// A thread that cannot be started leaves the state idle, so the dialog can still be closed.
TEST_P(WorkerStart, FailureLeavesTheStateIdle)
{
    CHeadlessTarget target;
    AfxFailNextThreadStarts(1);
    EXPECT_FALSE(StartWorker(w.kind, target.GetSafeHwnd()));
    EXPECT_EQ(w.kind.nState.load(), TS_IDLE);
    EXPECT_EQ(target.Count(), 0u);
    EXPECT_TRUE(fs::is_empty(job.out));
}

// A cancel stored after the previous run had ended does not stop the next one, whichever way the
// thread is started.
TEST_P(WorkerStart, LeftOverCancelIsHarmless)
{
    for (StartBy start : {StartBy::starter, StartBy::threadProc}) {
        w.kind.nState.store(TS_CANCEL);
        RunRecord run = RunWorker(w, 0, start);
        ExpectOrderlyEnd(w, run, TR_FINISHED);
        EXPECT_TRUE(job.IsComplete());
    }
}

// Posts to a window that is gone fail and are ignored: the run still goes to its end.
TEST_P(WorkerStart, RunsToItsEndWithoutAWindow)
{
    CHeadlessTarget target;
    target.DestroyHandle();
    ASSERT_TRUE(StartWorker(w.kind, target.GetSafeHwnd()));
    ASSERT_TRUE(WaitUntil([&] { return !IsWorkerAlive(w.kind); }));
    EXPECT_EQ(w.kind.nState.load(), TS_IDLE);
    EXPECT_EQ(target.Count(), 0u);
    EXPECT_TRUE(job.IsComplete());
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerStart, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& info) { return std::string(info.param->pszName); });

}  // namespace
