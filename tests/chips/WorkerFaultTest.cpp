// Both workers against real faults of the files they read and write, against names in the
// destination that are not what they seem, and against a start that goes wrong. Every run must
// end in order: the right code, TS_IDLE, the done message last, nothing lost that existed before,
// the files read left as they were.

#include "WorkerHarness.h"

#include "framework/testing/CFailingThreadStarts.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <semaphore>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One healthy job for either worker, read from in/ and written to out/: the split of a three-chip
// source, or the merge of a three-chip set into out/film.avi, where an older file of that name
// waits to be replaced.
class CJob {
public:
    CJob(const WorkerKind& w, const std::string& strIn, const std::string& strOut, bool bOlderOutput = true)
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
            if (bOlderOutput) {
                older = PatternBytes(4000, 12);
                WriteFile(output, older);
            }
        }
        for (const auto& [path, bytes] : inputs) WriteFile(path, bytes);
    }

    void SetInputs() const
    {
        if (bSplit) SetSplitInputs(input, out, 3, 16, kSourceSize);
        else SetMergeInputs(output, base, 3);
    }

    std::string Partial() const { return output + ".part"; }

    // What the run wrote, in order: the split's chips up to the first one that is missing, is
    // not a regular file or is strStop; what the merge kept under the partial name.
    std::vector<unsigned char> Produced(const std::string& strStop = {}) const
    {
        if (!bSplit) return IsRegularFile(Partial()) ? ReadFile(Partial()) : std::vector<unsigned char>{};
        std::vector<unsigned char> bytes;
        for (int i = 1; i <= 3 && ChipFile(base, i) != strStop && IsRegularFile(ChipFile(base, i)); ++i) {
            auto chip = ReadFile(ChipFile(base, i));
            bytes.insert(bytes.end(), chip.begin(), chip.end());
        }
        return bytes;
    }

    bool IsComplete() const
    {
        if (bSplit) return Produced() == whole && ReadFile(HeaderFile(base)) == std::vector<unsigned char>{3, 0, 0, 0};
        return ReadFile(output) == whole && !FileExists(Partial());
    }

    bool bSplit;
    std::string in, out, base, input, output;
    std::vector<unsigned char> whole, older;
    std::map<std::string, std::vector<unsigned char>> inputs;
};

enum class Fault {
    inputMissing,
    inputHeld,        // flock -x by another process
    inputIsFolder,
    inputIsFifo,      // would block an open that waits for a writer
    inputReadError,   // the third read fails with EIO (strace)
    outputIsFolder,
    outputHeld,
    outputOnSmallTmpfs,
    outputNamingFails,  // giving chip 2 or the whole output its name fails with EIO (strace)
    outputFlushFails,  // the flush of chip 2 or of the whole output fails with EIO (strace)
};

bool IsInputFault(Fault f)
{
    return f <= Fault::inputReadError;
}

// Nothing written: a split with no chip at all, a merge with no partial output.
constexpr long kNothing = -1;
// Some part of the whole, shorter than it, which the file system decides.
constexpr long kSomePrefix = -2;

struct FaultCase {
    const char* name;
    Fault fault;
    UINT nSplitResult;
    long nSplitKept;  // bytes of the source in the chips afterwards
    UINT nMergeResult;
    long nMergeKept;  // bytes in the partial output afterwards
    const char* pszReason;  // in the failure text, after the file's name
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Split faults hit the source or chip 2; merge faults hit chip 2 or the output.
const FaultCase kFaults[] = {
    {"inputMissing", Fault::inputMissing, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputHeld", Fault::inputHeld, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputIsFolder", Fault::inputIsFolder, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputIsFifo", Fault::inputIsFifo, TR_OPEN_FAILED, kNothing, TR_OPEN_FAILED, kMiB, nullptr},
    {"inputReadError", Fault::inputReadError, TR_IO_FAILED, 2 * kKiB64, TR_IO_FAILED, kMiB + 2 * kKiB64, "Input/output error"},
    {"outputIsFolder", Fault::outputIsFolder, TR_IO_FAILED, kMiB, TR_IO_FAILED, kNothing, "Is a directory"},
    {"outputHeld", Fault::outputHeld, TR_IO_FAILED, kMiB, TR_IO_FAILED, kNothing, "Resource temporarily unavailable"},
    {"outputOnSmallTmpfs", Fault::outputOnSmallTmpfs, TR_IO_FAILED, kSomePrefix, TR_IO_FAILED, kSomePrefix, "No space left on device"},
    {"outputNamingFails", Fault::outputNamingFails, TR_IO_FAILED, kMiB, TR_IO_FAILED, kSourceSize, "Input/output error"},
    {"outputFlushFails", Fault::outputFlushFails, TR_IO_FAILED, 2 * kMiB, TR_IO_FAILED, kSourceSize, "Input/output error"},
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
    // A failing read needs the buffer loop, which runs between two file systems: in/ on a tmpfs.
    if (c.fault == Fault::inputReadError) {
        tmpfs.emplace(dir.file("in"), 8 * kMiB);
        if (!tmpfs->IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const bool bStrace = c.fault == Fault::inputReadError || c.fault == Fault::outputNamingFails ||
                         c.fault == Fault::outputFlushFails;
    if (bStrace && !StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    CJob job(w, dir.file("in"), dir.file("out"), c.fault != Fault::outputOnSmallTmpfs);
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
    case Fault::inputIsFifo:
        fs::remove(job.input);
        job.inputs.erase(job.input);
        if (c.fault == Fault::inputIsFolder) fs::create_directory(job.input);
        else ASSERT_EQ(::mkfifo(job.input.c_str(), 0600), 0);
        break;
    case Fault::outputIsFolder:
        fs::remove(job.output);
        fs::create_directory(job.output);
        break;
    case Fault::outputHeld:
        WriteFile(job.output, guard);
        holder.emplace(job.output);
        break;
    default:
        break;
    }
    if (holder && !holder->IsHeld()) GTEST_SKIP() << "flock(1) could not hold the file";

    UINT nResult;
    size_t nProgress;
    std::string strFailure;
    if (bStrace) {
        ChildRunRecord child;
        if (c.fault == Fault::inputReadError) {
            child = RunWorkerUnderStrace(w, job.input, "read:error=EIO:when=3");
        } else if (c.fault == Fault::outputNamingFails) {
            // A new file has no name of its own until then: chip 2 is the split's second naming.
            child = RunWorkerUnderStrace(w, "", std::string("linkat:error=EIO:when=") + (job.bSplit ? "2" : "1"));
        } else {
            // A new file has only its temporary name until it is whole, so the flush is counted:
            // the split's flusher thread flushes chip 1 and then chip 2 (fsync), the merge its one
            // output (fdatasync).
            child = RunWorkerUnderStrace(w, "", job.bSplit ? "fsync:error=EIO:when=2" : "fdatasync:error=EIO:when=1");
        }
        ASSERT_TRUE(child.bRan) << "the run under strace did not end in order";
        nResult = child.nResult;
        nProgress = child.nProgress;
        strFailure = child.strFailure;
    } else {
        RunRecord run = RunWorker(w);
        ExpectOrderlyEnd(w, run, run.nResult);
        nResult = run.nResult;
        nProgress = run.ProgressCount(w);
        strFailure = FailureText(w.kind);
    }
    holder.reset();

    const UINT nExpected = job.bSplit ? c.nSplitResult : c.nMergeResult;
    const long nKept = job.bSplit ? c.nSplitKept : c.nMergeKept;
    EXPECT_EQ(nResult, nExpected);
    const bool bOutputPrepared = c.fault == Fault::outputIsFolder || c.fault == Fault::outputHeld;
    if (nKept == kNothing) {
        EXPECT_EQ(nProgress, 0u);
        if (job.bSplit) {
            EXPECT_TRUE(fs::is_empty(job.out)) << "no chip is created";
        } else {
            EXPECT_FALSE(FileExists(job.Partial()));
        }
    } else {
        const auto produced = job.Produced(bOutputPrepared ? job.output : std::string());
        EXPECT_TRUE(produced == Slice(job.whole, 0, produced.size())) << "what was written is the start of the whole";
        if (nKept == kSomePrefix) {
            EXPECT_LT(produced.size(), job.whole.size());
            EXPECT_LE(nProgress * kKiB64, produced.size()) << "a block reported that was not written whole";
        } else {
            EXPECT_EQ(produced.size(), size_t(nKept));
        }
    }
    if (job.bSplit) {
        EXPECT_FALSE(FileExists(ChipFile(job.base, 3))) << "no chip after the failure";
        EXPECT_FALSE(FileExists(HeaderFile(job.base))) << "no header chip after a failure";
    } else if (!bOutputPrepared) {
        EXPECT_EQ(ReadFile(job.output), job.older) << "the older output was changed";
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
        EXPECT_EQ(ReadFile(job.output), guard) << "a held file is not replaced";
    }
    if (c.fault == Fault::outputIsFolder) {
        EXPECT_TRUE(IsDirectory(job.output) && fs::is_empty(job.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WorkerFault,
                         testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker), testing::ValuesIn(kFaults)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param)->pszName) + "_" + std::get<1>(test.param).name;
                         });

class DiskFills : public testing::TestWithParam<const WorkerKind*> {};

// The disk fills in the middle of the job's very last block: the write comes back short, and
// the run must fail rather than count the block as written. A filler leaves one page less than
// the job needs, so the free space is no multiple of a block.
TEST_P(DiskFills, InTheLastBlock)
{
    const WorkerKind& w = *GetParam();
    TempDir dir;
    CSmallTmpfs tmpfs(dir.file("out"), 4 * kMiB);
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    CJob job(w, dir.file("in"), dir.file("out"), false);
    job.SetInputs();
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(job.out.c_str(), &vfs), 0);
    const size_t nPage = vfs.f_bsize;
    size_t nJobPages = 0;
    for (size_t nChip : {kMiB, kMiB, size_t(100000)}) nJobPages += (nChip + nPage - 1) / nPage;
    ASSERT_GT(vfs.f_bavail, nJobPages);
    WritePatternFile(job.out + "/filler", (vfs.f_bavail - nJobPages + 1) * nPage);
    ASSERT_EQ(::statvfs(job.out.c_str(), &vfs), 0);
    ASSERT_EQ(vfs.f_bavail, nJobPages - 1);

    RunRecord run = RunWorker(w);
    ExpectOrderlyEnd(w, run, TR_IO_FAILED);
    const std::string strFailure = FailureText(w.kind);
    const std::string where = job.bSplit ? ChipFile(job.base, 3) : job.output;
    EXPECT_NE(strFailure.find(where + ". "), std::string::npos) << strFailure;
    EXPECT_NE(strFailure.find("No space left on device"), std::string::npos) << strFailure;
    EXPECT_EQ(run.ProgressCount(w), kSourceBlocks - 1);
    const auto produced = job.Produced();
    EXPECT_LT(produced.size(), job.whole.size());
    EXPECT_TRUE(produced == Slice(job.whole, 0, produced.size()));
    if (job.bSplit) EXPECT_FALSE(FileExists(HeaderFile(job.base)));
    else EXPECT_FALSE(FileExists(job.output));
}

INSTANTIATE_TEST_SUITE_P(Workers, DiskFills, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

struct LastStep {
    const char* name;
    const WorkerKind* w;
    const char* pszInject;
    enum On { anyPath, header, partial, folder } on;  // the path whose calls fail
};
void PrintTo(const LastStep& c, std::ostream* os) { *os << c.name; }

class LastStepFails : public testing::TestWithParam<LastStep> {};

// The steps that make a finished run durable and visible can fail too; the run then fails, the
// split leaves no header chip and the merge leaves the target as it was, with the whole output
// kept under the partial name.
TEST_P(LastStepFails, IsNotFinished)
{
    const LastStep& c = GetParam();
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    CJob job(*c.w, dir.file("in"), dir.file("out"));
    job.SetInputs();

    const std::string path = c.on == LastStep::header    ? HeaderFile(job.base)
                             : c.on == LastStep::partial ? job.Partial()
                             : c.on == LastStep::folder  ? job.out
                                                         : "";
    ChildRunRecord child = RunWorkerUnderStrace(*c.w, path, c.pszInject);
    ASSERT_TRUE(child.bRan) << "the run under strace did not end in order";
    EXPECT_EQ(child.nResult, TR_IO_FAILED) << child.strFailure;
    EXPECT_EQ(child.nProgress, kSourceBlocks);
    if (job.bSplit) {
        EXPECT_FALSE(FileExists(HeaderFile(job.base)));
        EXPECT_EQ(job.Produced(), job.whole);
    } else {
        EXPECT_EQ(ReadFile(job.output), job.older);
        EXPECT_EQ(ReadFile(job.Partial()), job.whole);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LastStepFails,
    // Counted where the file has no name yet: the split names chips 1 to 3 before the header
    // chip, and flushes its folder first with fsync (on the folder's own handle). Chips 1 and 2
    // are flushed on a thread of their own with fsync; the worker thread flushes chip 3, then the
    // header chip, with fdatasync.
    testing::Values(LastStep{"splitHeaderNamingFails", &kSplitWorker, "linkat:error=EIO:when=4", LastStep::anyPath},
                    LastStep{"splitHeaderFlushFails", &kSplitWorker, "fdatasync:error=EIO:when=2", LastStep::anyPath},
                    LastStep{"splitFolderFlushFails", &kSplitWorker, "fsync:error=EIO:when=1", LastStep::folder},
                    LastStep{"splitHeaderNameRefused", &kSplitWorker, "linkat:error=EROFS:when=4", LastStep::anyPath},
                    LastStep{"mergeRenameFails", &kMergeWorker, "renameat:error=EROFS", LastStep::anyPath},
                    LastStep{"mergeFlushFails", &kMergeWorker, "fdatasync:error=EIO", LastStep::anyPath}),
    [](const auto& test) { return std::string(test.param.name); });

// The folder flush after the output took the target's name fails: the target is the new, whole
// file, and the note says so rather than that the merge failed.
TEST(MergeFolderFlushFails, AfterTheNameSaysTheTargetIsComplete)
{
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    CJob job(kMergeWorker, dir.file("in"), dir.file("out"));
    job.SetInputs();
    ChildRunRecord child = RunWorkerUnderStrace(kMergeWorker, "", "fsync:error=EIO");
    ASSERT_TRUE(child.bRan);
    EXPECT_EQ(child.nResult, TR_IO_FAILED);
    EXPECT_EQ(ReadFile(job.output), job.whole);
    EXPECT_EQ(child.strFailure.find("#" + std::to_string(IDP_OUTPUT_NAME_NOT_DURABLE) + " " + job.output + " "), 0u)
        << child.strFailure;
    EXPECT_FALSE(FileExists(job.Partial()));
}

// The merge's folder is removed while it runs: the output can take no name, and the run fails.
TEST(MergeFolderRemoved, DuringTheRunIsAFailure)
{
    TempDir dir;
    CJob job(kMergeWorker, dir.file("in"), dir.file("out"));
    job.SetInputs();
    RunRecord run = RunWorker(kMergeWorker, 0, StartBy::starter, {}, [&](UINT nBlock) {
        if (nBlock == 20) fs::remove_all(job.out);
    });
    ExpectOrderlyEnd(kMergeWorker, run, TR_IO_FAILED);
    EXPECT_FALSE(fs::exists(job.out));
    EXPECT_TRUE(g_mergeWorker.failure.GetPartialPath().IsEmpty());
}

enum class Planted { symlinkToFile, hardLinkToFile, fifo, symlinkToDevice, symlinkToNowhere };

struct PlantedCase {
    const char* name;
    Planted what;
};
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class PlantedAtOutputNames : public testing::TestWithParam<std::tuple<const WorkerKind*, PlantedCase>> {};

// Whatever sits at the names a run writes (a chip and the header chip, the output) is replaced by a new file, never written through: a file elsewhere that a link
// points to stays as it was, and a FIFO does not hold the worker up.
TEST_P(PlantedAtOutputNames, AreReplacedNotWrittenThrough)
{
    const WorkerKind& w = *std::get<0>(GetParam());
    const PlantedCase& c = std::get<1>(GetParam());
    TempDir dir;
    CJob job(w, dir.file("in"), dir.file("out"), false);
    job.SetInputs();
    const std::string elsewhere = dir.file("elsewhere");
    const auto elsewhereBytes = PatternBytes(3000, 55);
    WriteFile(elsewhere, elsewhereBytes);
    const std::vector<std::string> names = job.bSplit ? std::vector{job.output, HeaderFile(job.base)}
                                                      : std::vector{job.output};
    for (const std::string& name : names) {
        switch (c.what) {
        case Planted::symlinkToFile: fs::create_symlink(elsewhere, name); break;
        case Planted::hardLinkToFile: fs::create_hard_link(elsewhere, name); break;
        case Planted::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
        case Planted::symlinkToDevice: fs::create_symlink("/dev/full", name); break;
        case Planted::symlinkToNowhere: fs::create_symlink(dir.file("nowhere/file"), name); break;
        }
    }

    RunRecord run = RunWorker(w);
    ExpectOrderlyEnd(w, run, TR_FINISHED);
    EXPECT_TRUE(job.IsComplete());
    for (const std::string& name : names)
        if (FileExists(name)) {
            EXPECT_TRUE(IsRegularFile(name)) << name;
        }
    EXPECT_EQ(ReadFile(elsewhere), elsewhereBytes);
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_TRUE(IsRegularFile(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedAtOutputNames,
    testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker),
                     testing::Values(PlantedCase{"symlinkToFile", Planted::symlinkToFile},
                                     PlantedCase{"hardLinkToFile", Planted::hardLinkToFile},
                                     PlantedCase{"fifo", Planted::fifo},
                                     PlantedCase{"symlinkToDevice", Planted::symlinkToDevice},
                                     PlantedCase{"symlinkToNowhere", Planted::symlinkToNowhere})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param)->pszName) + "_" + std::get<1>(test.param).name;
    });

// A folder picked as the source fails before any chip is created, so the chips of an older split
// of the same name stay as they were (chip 1 is not emptied first).
TEST(SplitSourceIsFolder, LeavesAnOlderSetAlone)
{
    TempDir dir;
    CJob job(kSplitWorker, dir.file("in"), dir.file("out"));
    fs::remove(job.input);
    fs::create_directory(job.input);
    const auto olderChip = PatternBytes(kMiB, 3);
    WriteFile(ChipFile(job.base, 1), olderChip);
    WriteFile(HeaderFile(job.base), {1, 0, 0, 0});
    job.SetInputs();

    RunRecord run = RunWorker(kSplitWorker);
    ExpectOrderlyEnd(kSplitWorker, run, TR_OPEN_FAILED);
    EXPECT_EQ(ReadFile(ChipFile(job.base, 1)), olderChip);
    EXPECT_EQ(ReadFile(HeaderFile(job.base)), (std::vector<unsigned char>{1, 0, 0, 0}));
}

// A header chip of NAME that cannot be removed (it is a folder) fails the split before any chip
// is written.
TEST(SplitOlderHeader, ThatCannotBeRemovedFailsFirst)
{
    TempDir dir;
    CJob job(kSplitWorker, dir.file("in"), dir.file("out"));
    fs::create_directory(HeaderFile(job.base));
    job.SetInputs();

    RunRecord run = RunWorker(kSplitWorker);
    ExpectOrderlyEnd(kSplitWorker, run, TR_IO_FAILED);
    EXPECT_EQ(run.ProgressCount(kSplitWorker), 0u);
    const CString strFailure = CString::FromUtf8(FailureText(g_comminuteWorker));
    EXPECT_NE(strFailure.Find(CString::FromUtf8(HeaderFile(job.base))), -1) << strFailure.ToUtf8();
    EXPECT_FALSE(FileExists(ChipFile(job.base, 1)));
}

// A worker not told that it may replace keeps an entry that already has an output's name, and
// fails naming it before it writes: a merge's older target, a split's older chip 2.
class NotToldToReplace : public testing::TestWithParam<const WorkerKind*> {
protected:
    void TearDown() override { g_bMergeMayReplace = g_bComminuteMayReplace = TRUE; }
};

TEST_P(NotToldToReplace, KeepsTheEntryOfThatName)
{
    const WorkerKind& w = *GetParam();
    TempDir dir;
    CJob job(w, dir.file("in"), dir.file("out"));
    const auto older = PatternBytes(4000, 12);
    WriteFile(job.output, older);
    job.SetInputs();
    g_bMergeMayReplace = g_bComminuteMayReplace = FALSE;

    RunRecord run = RunWorker(w);
    ExpectOrderlyEnd(w, run, TR_IO_FAILED);
    EXPECT_EQ(run.ProgressCount(w), 0u);
    const CString strFailure = CString::FromUtf8(FailureText(w.kind));
    EXPECT_EQ(strFailure.Find(CString::FromUtf8(job.output) + u" already exists"), 0) << strFailure.ToUtf8();
    EXPECT_EQ(ReadFile(job.output), older);
    EXPECT_FALSE(FileExists(job.bSplit ? ChipFile(job.base, 1) : job.Partial()));
}

INSTANTIATE_TEST_SUITE_P(Workers, NotToldToReplace, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

// A healthy job for the worker under test.
class WorkerStart : public testing::TestWithParam<const WorkerKind*> {
protected:
    void SetUp() override { job.SetInputs(); }
    const WorkerKind& w = *GetParam();
    TempDir dir;
    CJob job{w, dir.file("in"), dir.file("out"), false};
};

// A thread that cannot be started leaves the state idle, so the dialog can still be closed.
TEST_P(WorkerStart, FailureLeavesTheStateIdle)
{
    CHeadlessTarget target;
    CFailingThreadStarts failing(1);
    EXPECT_FALSE(StartWorker(w.kind, target.GetSafeHwnd()));
    EXPECT_EQ(w.kind.nState.load(), TS_IDLE);
    EXPECT_FALSE(IsWorkerAlive(w.kind));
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

// A worker held up after the user confirmed the cancel (a slow disk, say) is still alive: no new
// run of its kind may start meanwhile, and when it goes on it stops as cancelled: it must not
// take a new run's TS_RUNNING for its own, write a header chip for the cancelled set and then
// store TS_IDLE into the new run.
TEST_P(WorkerStart, NoSecondRunWhileAWorkerLives)
{
    std::binary_semaphore held{0}, release{0};
    CHeadlessTarget second;
    RunRecord run = RunWorker(w, 0, StartBy::starter, [&](CHeadlessTarget&) {
        held.acquire();
        w.kind.nState.store(TS_CANCEL);
        EXPECT_TRUE(IsWorkerAlive(w.kind));
        EXPECT_FALSE(StartWorker(w.kind, second.GetSafeHwnd())) << "a second run started beside a live worker";
        EXPECT_EQ(w.kind.nState.load(), TS_CANCEL);
        release.release();
    }, [&](UINT nBlock) {
        if (nBlock != kSourceBlocks) return;
        held.release();
        release.acquire();
    });
    ExpectOrderlyEnd(w, run, TR_CANCELED);
    EXPECT_EQ(second.Count(), 0u);
    if (job.bSplit) EXPECT_FALSE(FileExists(HeaderFile(job.base)));
    else EXPECT_FALSE(FileExists(job.output));
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerStart, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

// A merge killed in the middle of its run (SIGKILL at its third read of chip 2) leaves the file
// at the target's name as it was; what it had written sits under a hidden temporary name beside
// it.
TEST(MergeKilled, MidRunLeavesTheTargetAlone)
{
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    // Killed at a read, so in the buffer loop, which runs between two file systems: in/ on a tmpfs.
    CSmallTmpfs tmpfs(dir.file("in"), 8 * kMiB);
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    CJob job(kMergeWorker, dir.file("in"), dir.file("out"));
    job.SetInputs();

    ChildRunRecord child = RunWorkerUnderStrace(kMergeWorker, job.input, "read:signal=SIGKILL:when=3");
    EXPECT_FALSE(child.bRan);
    EXPECT_EQ(ReadFile(job.output), job.older);
    // The output had no name yet: the kill freed its space, and nothing hidden stays.
    std::string strLeftover;
    EXPECT_TRUE(OnlyAnEmptyLockIsLeft(job.out, {"film.avi"}, strLeftover)) << strLeftover;

    // The next run of the set takes the lock over and leaves only the target.
    job.SetInputs();
    ExpectOrderlyEnd(kMergeWorker, RunWorker(kMergeWorker), TR_FINISHED);
    EXPECT_TRUE(job.IsComplete());
    EXPECT_EQ(EntriesOf(job.out), std::vector<std::string>{"film.avi"});
}

}  // namespace
