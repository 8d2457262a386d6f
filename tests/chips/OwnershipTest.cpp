// The workers touch only what is theirs: the set's own names and the target the user agreed to
// replace. A user's file at a name the run would like (a browser's NAME.part, their own
// NAME.sha256, a file in the destination) keeps its bytes however the run ends, and the run ends
// as it reports.

#include "WorkerHarness.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/OwnList.h"
#include "chips/WorkerInputs.h"
#include "framework/core/CFolder.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Path { kernel, buffer };
enum class End { finished, cancelled, failed, killed };

struct OwnCase {
    const char* name;
    Path path;
    End end;
};
void PrintTo(const OwnCase& c, std::ostream* os) { *os << c.name; }

// A three-chip job from in/ to out/, with the user's own files planted in out/ at the names a
// run could take: NAME.part, NAME.sha256 and, for the merge, the target it is allowed to replace.
class COwnJob {
public:
    COwnJob(const WorkerKind& w, const TempDir& dir)
        : bSplit(&w == &kSplitWorker), in(dir.file("in")), out(dir.file("out")), whole(PatternBytes(kSourceSize, 31))
    {
    }
    void Make()
    {
        fs::create_directories(in);
        fs::create_directories(out);
        if (bSplit) {
            input = in + "/film.avi";
            base = out + "/film.avi";
            WriteFile(input, whole);
            SetSplitInputs(input, out, 3, 16, kSourceSize);
        } else {
            base = in + "/film.avi";
            input = ChipFile(base, 1);
            for (int i = 1; i <= 3; ++i) WriteFile(ChipFile(base, i), Slice(whole, size_t(i - 1) * kMiB, kMiB));
            SetMergeInputs(out + "/film.avi", base, 3);
        }
        WriteFile(UserPart(), partBytes);
        WriteFile(UserList(), listBytes);
        WriteFile(out + "/film.avi", targetBytes);
    }
    std::string UserPart() const { return out + "/film.avi.part"; }
    std::string UserList() const { return out + "/film.avi.sha256"; }

    bool bSplit;
    std::string in, out, input, base;
    std::vector<unsigned char> whole;
    // What `sha256sum film.avi > film.avi.sha256` makes: a list, but of the file, not of a set.
    const std::vector<unsigned char> listBytes = [] {
        const std::string text = std::string(64, 'a') + "  film.avi\n";
        return std::vector<unsigned char>(text.begin(), text.end());
    }();
    const std::vector<unsigned char> partBytes = PatternBytes(5000, 77);
    const std::vector<unsigned char> targetBytes = PatternBytes(4000, 78);
};

class Ownership : public testing::TestWithParam<std::tuple<const WorkerKind*, OwnCase>> {
protected:
    void SetUp() override
    {
        if (std::get<1>(GetParam()).path == Path::buffer) {
            tmpfs.emplace(dir.file("in"), 16 * kMiB);
            if (!tmpfs->IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        if (std::get<1>(GetParam()).end == End::killed && !StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    }
    TempDir dir;
    std::optional<CSmallTmpfs> tmpfs;
};

TEST_P(Ownership, OnlyTheRunsOwnNamesChange)
{
    const WorkerKind& w = *std::get<0>(GetParam());
    const OwnCase& c = std::get<1>(GetParam());
    COwnJob job(w, dir);
    job.Make();

    UINT nResult = 0xDEAD;
    switch (c.end) {
    case End::finished:
        nResult = RunWorker(w).nResult;
        break;
    case End::cancelled:
        nResult = RunWorker(w, 5).nResult;
        break;
    case End::failed: {
        // The input shrinks under the run: it changed, and the run fails.
        auto shrink = [&](UINT nBlocks) {
            if (nBlocks == 5) {
                ASSERT_EQ(::truncate(job.input.c_str(), 100000), 0);
            }
        };
        nResult = RunWorker(w, 0, StartBy::starter, {}, shrink).nResult;
        break;
    }
    case End::killed: {
        const char* pszInject = c.path == Path::kernel ? "copy_file_range:signal=SIGKILL:when=2" : "write:signal=SIGKILL:when=20";
        const ChildRunRecord child = RunWorkerUnderStrace(w, "", pszInject);
        EXPECT_FALSE(child.bRan);
        break;
    }
    }

    EXPECT_EQ(ReadFile(job.UserPart()), job.partBytes) << "a user's NAME.part is not the run's";
    EXPECT_EQ(ReadFile(job.UserList()), job.listBytes) << "a user's own list is not the run's";
    const std::string target = job.out + "/film.avi";
    if (job.bSplit) {
        EXPECT_EQ(ReadFile(target), job.targetBytes) << "the split writes chips, never NAME itself";
        EXPECT_EQ(FileExists(HeaderFile(job.base)), c.end == End::finished) << "a header chip only over a whole set";
    } else if (c.end == End::finished) {
        EXPECT_EQ(ReadFile(target), job.whole);
    } else {
        EXPECT_EQ(ReadFile(target), job.targetBytes) << "an unfinished merge leaves the target alone";
    }
    switch (c.end) {
    case End::finished:
        EXPECT_EQ(nResult, TR_FINISHED);
        break;
    case End::cancelled:
        EXPECT_EQ(nResult, TR_CANCELED);
        break;
    case End::failed:
        EXPECT_EQ(nResult, TR_IO_FAILED);
        break;
    case End::killed:
        break;
    }
    // An unfinished merge keeps what it joined beside the user's NAME.part, and says where.
    if (!job.bSplit && (c.end == End::cancelled || c.end == End::failed)) {
        EXPECT_EQ(g_mergeWorker.failure.GetPartialPath().ToUtf8(), job.UserPart() + ".1");
        EXPECT_TRUE(FileExists(job.UserPart() + ".1"));
    }

    // Whatever a killed run left, the next run of the set clears it and leaves only real names.
    if (c.end == End::killed) {
        if (!job.bSplit) {
            std::string strLeftover;
            EXPECT_TRUE(OnlyAnEmptyLockIsLeft(job.out, {"film.avi", "film.avi.part", "film.avi.sha256"}, strLeftover))
                << strLeftover;
        }
        if (job.bSplit) SetSplitInputs(job.input, job.out, 3, 16, kSourceSize);
        else SetMergeInputs(target, job.base, 3);
        EXPECT_EQ(RunWorker(w).nResult, TR_FINISHED);
        for (const std::string& name : EntriesOf(job.out)) EXPECT_NE(name.rfind(".tvx-", 0), 0u) << name;
        EXPECT_EQ(ReadFile(job.UserPart()), job.partBytes);
        EXPECT_EQ(ReadFile(job.UserList()), job.listBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Ownership,
    testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker),
                     testing::Values(OwnCase{"kernelFinished", Path::kernel, End::finished},
                                     OwnCase{"kernelCancelled", Path::kernel, End::cancelled},
                                     OwnCase{"kernelFailed", Path::kernel, End::failed},
                                     OwnCase{"kernelKilled", Path::kernel, End::killed},
                                     OwnCase{"bufferFinished", Path::buffer, End::finished},
                                     OwnCase{"bufferCancelled", Path::buffer, End::cancelled},
                                     OwnCase{"bufferFailed", Path::buffer, End::failed},
                                     OwnCase{"bufferKilled", Path::buffer, End::killed})),
    [](const auto& test) { return std::string(std::get<0>(test.param)->pszName) + "_" + std::get<1>(test.param).name; });

// This program's own list of the set is replaced by a new split, since it would vouch for chips
// that are gone; a list that only looks similar is not.
TEST(OwnList, IsRecognisedByItsChipLines)
{
    TempDir dir;
    const std::string hex(64, 'b');
    struct Row {
        const char* name;
        std::string text;
        bool bOwn;
    };
    const Row rows[] = {
        {"chipsAndWhole", hex + "  film.avi.D01\n" + hex + "  film.avi.D02\n" + hex + "  film.avi\n", true},
        {"binaryMarker", hex + " *film.avi.D01\n", true},
        {"crlfAndComment", "# made by hand\r\n" + hex + "  film.avi.D01\r\n", true},
        {"wholeOnly", hex + "  film.avi\n", false},
        {"otherSet", hex + "  other.avi.D01\n", false},
        {"anotherFileToo", hex + "  film.avi.D01\n" + hex + "  notes.txt\n", false},
        {"pathOutside", hex + "  ../film.avi.D01\n", false},
        {"shortDigest", std::string(63, 'b') + "  film.avi.D01\n", false},
        {"notAChipNumber", hex + "  film.avi.D1\n", false},
        {"empty", "", false},
    };
    CFolder folder;
    ASSERT_TRUE(folder.Open(CString::FromUtf8(dir.path())));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(dir.file("film.avi.sha256"), std::vector<unsigned char>(row.text.begin(), row.text.end()));
        EXPECT_EQ(bool(IsOwnChecksumList(folder, u"film.avi")), row.bOwn);
    }
    fs::remove(dir.file("film.avi.sha256"));
    fs::create_symlink(dir.file("elsewhere"), dir.file("film.avi.sha256"));
    EXPECT_FALSE(IsOwnChecksumList(folder, u"film.avi")) << "a link is never ours";
}

// A split removes an older list of its own for NAME before chip 1, and leaves the user's alone.
TEST(SplitOlderList, OnlyOursIsRemoved)
{
    for (bool bOurs : {true, false}) {
        SCOPED_TRACE(bOurs ? "ours" : "the user's");
        TempDir dir;
        fs::create_directories(dir.file("out"));
        WritePatternFile(dir.file("film.avi"), kSourceSize, 3);
        const std::string text = std::string(64, 'c') + (bOurs ? "  film.avi.D01\n" : "  film.avi\n");
        WriteFile(dir.file("out/film.avi.sha256"), std::vector<unsigned char>(text.begin(), text.end()));
        SetSplitInputs(dir.file("film.avi"), dir.file("out"), 3, 16, kSourceSize);
        EXPECT_EQ(RunWorker(kSplitWorker).nResult, TR_FINISHED);
        EXPECT_EQ(FileExists(dir.file("out/film.avi.sha256")), !bOurs);
    }
}

// The source changes during the split without changing its size: the run fails naming it and
// writes no header chip.
TEST(SplitSourceChanges, InPlaceIsAFailure)
{
    TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string source = dir.file("film.avi");
    WritePatternFile(source, kSourceSize, 4);
    SetSplitInputs(source, dir.file("out"), 3, 16, kSourceSize);
    auto touch = [&](UINT nBlocks) {
        if (nBlocks != 20) return;
        FILE* f = std::fopen(source.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 100, SEEK_SET);
        std::fputc(0x5A, f);
        std::fclose(f);
    };
    RunRecord run = RunWorker(kSplitWorker, 0, StartBy::starter, {}, touch);
    ExpectOrderlyEnd(kSplitWorker, run, TR_IO_FAILED);
    EXPECT_EQ(FailureText(kSplitWorker.kind), "#" + std::to_string(IDP_SOURCE_CHANGED) + " " + source);
    EXPECT_FALSE(FileExists(dir.file("out/film.avi.DQK")));
}

// New files take the source's mode under the umask: a private source gives private chips, a
// private chip a private join, and a replaced file keeps its own mode and owner.
TEST(OutputModes, FollowTheSourceUnderTheUmask)
{
    TempDir dir;
    const mode_t umaskWas = ::umask(022);
    fs::create_directories(dir.file("out"));
    fs::create_directories(dir.file("joined"));
    const std::string source = dir.file("film.avi");
    WritePatternFile(source, kSourceSize, 5);
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);
    SetSplitInputs(source, dir.file("out"), 3, 16, kSourceSize);
    EXPECT_EQ(RunWorker(kSplitWorker).nResult, TR_FINISHED);
    auto modeOf = [](const std::string& path) {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    for (const char* name : {"film.avi.D01", "film.avi.D03", "film.avi.DQK"})
        EXPECT_EQ(modeOf(dir.file("out/") + name), 0600u) << name;

    SetMergeInputs(dir.file("joined/film.avi"), dir.file("out/film.avi"), 3);
    EXPECT_EQ(RunWorker(kMergeWorker).nResult, TR_FINISHED);
    EXPECT_EQ(modeOf(dir.file("joined/film.avi")), 0600u);

    // A 0640 file of another user's is replaced: its mode, less what chip 1 keeps from others,
    // and its owner carry over.
    const std::string target = dir.file("joined/film.avi");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    SetMergeInputs(target, dir.file("out/film.avi"), 3);
    EXPECT_EQ(RunWorker(kMergeWorker).nResult, TR_FINISHED);
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    ::umask(umaskWas);
}

class FolderSwapped : public testing::TestWithParam<const WorkerKind*> {};

// The destination folder is swapped for a link to another folder while the run goes on: the
// rest of the run still writes into the folder it opened, and nothing lands in the other one.
TEST_P(FolderSwapped, MidRunRedirectsNothing)
{
    const WorkerKind& w = *GetParam();
    TempDir dir;
    COwnJob job(w, dir);
    job.Make();
    const std::string held = dir.file("held"), other = dir.file("other");
    fs::create_directories(other);
    auto swap = [&](UINT nBlocks) {
        if (nBlocks != 5) return;
        fs::rename(job.out, held);
        fs::create_directory_symlink(other, job.out);
    };
    RunRecord run = RunWorker(w, 0, StartBy::starter, {}, swap);
    ExpectOrderlyEnd(w, run, TR_FINISHED);
    EXPECT_TRUE(fs::is_empty(other)) << "the swapped-in folder got " << EntriesOf(other).front();
    if (job.bSplit) {
        EXPECT_EQ(ReadFile(held + "/film.avi.DQK"), (std::vector<unsigned char>{3, 0, 0, 0}));
        EXPECT_EQ(Concat({ReadFile(held + "/film.avi.D01"), ReadFile(held + "/film.avi.D02"), ReadFile(held + "/film.avi.D03")}),
                  job.whole);
    } else {
        EXPECT_EQ(ReadFile(held + "/film.avi"), job.whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, FolderSwapped, testing::Values(&kSplitWorker, &kMergeWorker),
                         [](const auto& test) { return std::string(test.param->pszName); });

class KernelRefuses : public testing::TestWithParam<std::tuple<const WorkerKind*, const char*>> {};

// A kernel copy refused at once (a seccomp filter answers EPERM, say) falls back to the buffer
// loop and the run finishes whole.
TEST_P(KernelRefuses, AtOnceFallsBack)
{
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    const WorkerKind& w = *std::get<0>(GetParam());
    TempDir dir;
    COwnJob job(w, dir);
    job.Make();
    const ChildRunRecord child = RunWorkerUnderStrace(w, "", std::string("copy_file_range:error=") + std::get<1>(GetParam()));
    ASSERT_TRUE(child.bRan);
    EXPECT_EQ(child.nResult, TR_FINISHED) << child.strFailure;
    EXPECT_EQ(child.nProgress, kSourceBlocks);
    if (job.bSplit)
        EXPECT_EQ(Concat({ReadFile(ChipFile(job.base, 1)), ReadFile(ChipFile(job.base, 2)), ReadFile(ChipFile(job.base, 3))}),
                  job.whole);
    else
        EXPECT_EQ(ReadFile(job.out + "/film.avi"), job.whole);
}

INSTANTIATE_TEST_SUITE_P(Errors, KernelRefuses,
                         testing::Combine(testing::Values(&kSplitWorker, &kMergeWorker),
                                          testing::Values("EPERM", "EACCES", "ENOTTY", "ETXTBSY")),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param)->pszName) + "_" + std::get<1>(test.param);
                         });

// A chip that is a link to a file elsewhere is refused, naming it; its bytes are not joined.
TEST(MergeChipLink, IsRefusedNotFollowed)
{
    TempDir dir;
    fs::create_directories(dir.file("in"));
    const std::string base = dir.file("in/film.avi");
    for (int i = 1; i <= 2; ++i) WritePatternFile(ChipFile(base, i), kMiB, uint64_t(i));
    WritePatternFile(dir.file("private"), 1000, 9);
    ASSERT_EQ(::chmod(dir.file("private").c_str(), 0600), 0);
    fs::create_symlink(dir.file("private"), ChipFile(base, 3));
    const CHIPSET set = CheckChipSet(CString::FromUtf8(base), 3);
    EXPECT_EQ(set.verdict, ChipSetVerdict::fileError);
    EXPECT_EQ(set.error.m_cause, CFileException::symbolicLink);
    EXPECT_EQ(set.strBadChip.ToUtf8(), ChipFile(base, 3));

    SetMergeInputs(dir.file("joined"), base, 3);
    RunRecord run = RunWorker(kMergeWorker);
    ExpectOrderlyEnd(kMergeWorker, run, TR_OPEN_FAILED);
    EXPECT_FALSE(FileExists(dir.file("joined")));
}

// Hidden names that a dead run of the same set left (none holds their lock) are removed when the
// next run claims the set; one whose lock a live process holds, and another set's, stay.
TEST(DeadTemporaries, AreRemovedByTheNextRunOfTheSet)
{
    TempDir dir;
    fs::create_directories(dir.file("out"));
    WritePatternFile(dir.file("film.avi"), kSourceSize, 6);
    const std::string prefix = dir.file("out/.tvx-") + AfxSetNameKey(u"film.avi") + "-";
    const std::string dead = prefix + "dead01", live = prefix + "live01";
    const std::string other = dir.file("out/.tvx-") + AfxSetNameKey(u"other.avi") + "-dead02";
    for (const std::string& path : {dead, live, other}) WritePatternFile(path, 1000, 1);
    CLockHolder holder(live);
    ASSERT_TRUE(holder.IsHeld());
    SetSplitInputs(dir.file("film.avi"), dir.file("out"), 3, 16, kSourceSize);
    EXPECT_EQ(RunWorker(kSplitWorker).nResult, TR_FINISHED);
    EXPECT_FALSE(FileExists(dead));
    EXPECT_TRUE(FileExists(live)) << "a live run's temporary is not touched";
    EXPECT_TRUE(FileExists(other)) << "another set's temporaries are that set's runs' to remove";
}

}  // namespace
