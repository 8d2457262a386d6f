/*
 * Runs a split or merge worker on a real thread against a headless target, records what it posts
 * and checks that record. The workers take their inputs from globals, so a test sets those first,
 * then calls RunWorker, then hands the record to ExpectOrderlyEnd. For faults injected by strace,
 * the same globals travel as environment variables to a second copy of this test binary, where the
 * WorkerChild test sets them again, does the run and answers through a report file. The other
 * helpers build expected names and bytes, inspect folders, or hold a lock or a mount for an
 * object's lifetime.
 */
#include "WorkerHarness.h"

#include "chips/ChipNaming.h"
#include "chips/PathBuffer.h"
#include "framework/core/CFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

const WorkerKind kSplitWorker{"Split", g_comminuteWorker};
const WorkerKind kMergeWorker{"Merge", g_mergeWorker};

void PrintTo(const WorkerKind* w, std::ostream* os)
{
    *os << w->pszName;
}

size_t RunRecord::ProgressCount(const WorkerKind& w) const
{
    size_t n = 0;
    // Each comparison adds 0 or 1, so done messages do not count.
    for (const auto& m : messages) n += m.message == w.kind.nProgressMessage;
    return n;
}

RunRecord RunWorker(const WorkerKind& w, UINT nCancelAt, StartBy start,
                    const std::function<void(CHeadlessTarget&)>& whileRunning,
                    const std::function<void(UINT)>& onProgress)
{
    RunRecord run;
    UINT nSeen = 0;
    // Declared last, so that its handle is gone before the locals its callback uses.
    CHeadlessTarget target;
    target.SetOnPost([&](const CPostedMessage& m) {
        if (m.message == w.kind.nProgressMessage) {
            // nSeen is already 1 at the first progress message, so the default nCancelAt of 0
            // matches none and the run is not cancelled. With 3, the state changes while the third
            // message is being posted, before the worker can go on to its next block.
            if (++nSeen == nCancelAt) w.kind.nState.store(TS_CANCEL);
            if (onProgress) onProgress(UINT(m.wParam));
        }
        // Read inside the post, because a look after WaitFor could not tell whether the worker
        // went idle before or after it announced its end.
        if (m.message == w.kind.nDoneMessage) run.nStateAtDone = w.kind.nState.load();
    });
    // threadProc starts the thread procedure directly, without what StartWorker does around it.
    BOOL bStarted = start == StartBy::starter ? StartWorker(w.kind, target.GetSafeHwnd())
                                              : AfxBeginThread(w.kind.pfnThreadProc, target.GetSafeHwnd()) != nullptr;
    EXPECT_TRUE(bStarted);
    // Without a thread no done message would come, so waiting is pointless; the record keeps its
    // defaults, -1 and 0xDEAD.
    if (!bStarted) return run;
    if (whileRunning) whileRunning(target);
    EXPECT_TRUE(target.WaitFor(w.kind.nDoneMessage)) << w.pszName << ": no done message";
    run.messages = target.Messages();
    // The result is taken only from a done message in last place; otherwise nResult stays 0xDEAD.
    if (!run.messages.empty() && run.messages.back().message == w.kind.nDoneMessage) run.nResult = UINT(run.messages.back().wParam);
    return run;
}

void ExpectOrderlyEnd(const WorkerKind& w, const RunRecord& run, UINT nResult)
{
    // The checks after the loop call back(), which needs at least one message. ASSERT leaves only
    // this function; the caller goes on.
    ASSERT_FALSE(run.messages.empty()) << w.pszName;
    WPARAM nNext = 1;
    size_t nDone = 0;
    for (const auto& m : run.messages) {
        EXPECT_EQ(m.lParam, 0);
        if (m.message == w.kind.nProgressMessage) {
            // For progress 1, 2, 4 this reports 4 where 3 was due. The loop stops there, so that
            // one gap does not fail again at each later message; nDone then covers only the
            // messages before the gap.
            if (m.wParam != nNext || nDone != 0) {
                ADD_FAILURE() << w.pszName << ": progress " << m.wParam << " where " << nNext
                              << " was due, after " << nDone << " done messages";
                break;
            }
            ++nNext;
        } else if (m.message == w.kind.nDoneMessage) {
            ++nDone;
        } else {
            ADD_FAILURE() << w.pszName << ": unexpected message " << m.message;
        }
    }
    EXPECT_EQ(nDone, 1u) << w.pszName;
    EXPECT_EQ(run.messages.back().message, w.kind.nDoneMessage) << w.pszName;
    EXPECT_EQ(run.messages.back().wParam, nResult) << w.pszName;
    EXPECT_EQ(run.nStateAtDone, TS_IDLE) << w.pszName;
    EXPECT_EQ(w.kind.nState.load(), TS_IDLE) << w.pszName;
    EXPECT_FALSE(IsWorkerAlive(w.kind)) << w.pszName;
    // Compares two truth values: the text must be empty for every result but TR_IO_FAILED, and
    // must not be empty for that one.
    EXPECT_EQ(w.kind.failure.Get().IsEmpty(), nResult != TR_IO_FAILED) << w.pszName << ": " << FailureText(w.kind);
}

std::string FailureText(const WORKERKIND& kind)
{
    // Works on one local copy, so all parts of the text come from the same failure.
    const WORKERFAILURE failure = kind.failure.Get();
    std::string text;
    // An ID of 0 means there is no message. ID 12 with the insert "f.D01" gives "#12 f.D01".
    if (failure.nIDMessage) text = "#" + std::to_string(failure.nIDMessage);
    for (const CString& strInsert : failure.inserts) text += " " + strInsert.ToUtf8();
    if (failure.bFileError) {
        text += (text.empty() ? "" : " ") + failure.error.GetErrorMessage().ToUtf8();
        // An OS error of 0 adds no bracketed text.
        if (failure.error.m_lOsError) text += " (" + failure.error.GetOsErrorText().ToUtf8() + ")";
    }
    return text;
}

// ASSERT_TRUE needs a function returning void, which is why this returns nothing. If a path does
// not fit, the counts below it are not written.
void SetSplitInputs(const std::string& source, const std::string& folder, UINT nChips, UINT nBlocksPerChip,
                    ULONGLONG nSourceSize)
{
    g_nComminuteSourceSize = nSourceSize;
    ASSERT_TRUE(CopyToPathBuffer(g_szComminuteSource, CString::FromUtf8(source)));
    ASSERT_TRUE(CopyToPathBuffer(g_szComminuteFolder, CString::FromUtf8(folder)));
    g_nChipTotal = nChips;
    g_nBlocksPerChip = nBlocksPerChip;
}

// For the usual source of 2 MiB + 100000 bytes and nMiB = 1 this sets 3 chips of 16 blocks each.
// The inputs are set whatever the returned verdict is, so a caller that cares must check it.
CHIPCOUNT PlanSplit(const std::string& source, const std::string& folder, UINT nMiB)
{
    CFile file(CString::FromUtf8(source), CFile::modeRead);
    // Starts at zero because EXPECT_TRUE does not stop the function when the size cannot be read.
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(file.m_hFile, &size));
    file.Close();
    ULONGLONG nChipSize = ChipSizeOf(nMiB, UNIT_FACTOR_MBYTES);
    CHIPCOUNT count = CountChips(ULONGLONG(size.QuadPart), nChipSize);
    SetSplitInputs(source, folder, count.nChips, BlocksPerChip(nChipSize), ULONGLONG(size.QuadPart));
    return count;
}

void SetMergeInputs(const std::string& target, const std::string& base, UINT nChips)
{
    ASSERT_TRUE(CopyToPathBuffer(g_szMergeTarget, CString::FromUtf8(target)));
    ASSERT_TRUE(CopyToPathBuffer(g_szMergeChipBase, CString::FromUtf8(base)));
    g_nMergeChipTotal = nChips;
}

std::string ChipFile(const std::string& base, int nIndex)
{
    return ChipPath(CString::FromUtf8(base), nIndex).ToUtf8();
}

std::string HeaderFile(const std::string& base)
{
    return HeaderChipPath(CString::FromUtf8(base)).ToUtf8();
}

std::vector<unsigned char> Slice(const std::vector<unsigned char>& bytes, size_t nOffset, size_t nCount)
{
    // The offset is clamped first, so the subtraction on the next line cannot wrap below zero.
    // From 10 bytes, offset 8 and count 5 give the last 2; offset 12 gives none.
    nOffset = std::min(nOffset, bytes.size());
    nCount = std::min(nCount, bytes.size() - nOffset);
    return std::vector<unsigned char>(bytes.begin() + long(nOffset), bytes.begin() + long(nOffset + nCount));
}

std::vector<unsigned char> Concat(const std::vector<std::vector<unsigned char>>& pieces)
{
    std::vector<unsigned char> all;
    for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// lstat looks at the name itself, so a symbolic link to a regular file gives false, as does a
// missing path.
bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WaitUntil(const std::function<bool()>& cond)
{
    // The steady clock does not jump when the system time is set.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // cond is tried before the deadline is looked at, so a condition that already holds returns at
    // once, without a sleep.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool OtherThreadInOpen()
{
    // The entries of /proc/self/task are kernel thread IDs, so the caller is recognised by its
    // own.
    const long nSelf = ::syscall(SYS_gettid);
    // With an error code the iterator does not throw on failure; the loop is then empty and the
    // answer false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const std::string tid = entry.path().filename().string();
        if (std::stol(tid) == nSelf) continue;
        std::ifstream in(entry.path() / "syscall");
        long nr = -1;
        // The file starts with the system call number for a blocked thread, but with the word
        // "running" for one on a CPU. That word, or a thread that has just ended, fails the
        // extraction and is passed over.
        if (in >> nr && nr == SYS_openat) return true;
    }
    return false;
}

void IgnoreSigpipe()
{
    // By default SIGPIPE ends the process; ignored, the write fails with EPIPE instead. This stays
    // in force for the rest of the process.
    std::signal(SIGPIPE, SIG_IGN);
}

CLockHolder::CLockHolder(const std::string& path)
{
    // flock runs the shell only once it holds the lock, so the pid line means "held".
    std::string cmd = "flock -x '" + path + "' sh -c 'echo $$; exec sleep 30'";
    // exec lets sleep take over the shell's process ID, so the number echoed is the process to
    // kill. The sleep also bounds the lock to 30 seconds if the destructor never runs.
    m_pPipe = ::popen(cmd.c_str(), "r");
    char line[32] = {};
    // fgets blocks until the lock is held. If the command fails, no line comes, m_nPid stays 0 and
    // IsHeld is false.
    if (m_pPipe && std::fgets(line, sizeof line, m_pPipe)) m_nPid = std::atoi(line);
}

CLockHolder::~CLockHolder()
{
    // The kill comes first because pclose waits for the command to end, which could take the whole
    // sleep.
    if (m_nPid > 0) ::kill(m_nPid, SIGKILL);
    if (m_pPipe) ::pclose(m_pPipe);
}

CSmallTmpfs::CSmallTmpfs(const std::string& path, size_t nBytes) : m_path(path)
{
    std::filesystem::create_directories(path);
    // Mounting needs privileges a test run may lack; the folder is then an ordinary one, so
    // callers have to ask IsMounted.
    m_bMounted = Shell("mount -t tmpfs -o size=" + std::to_string(nBytes) + " tmpfs '" + path + "' 2>/dev/null") == 0;
}

CSmallTmpfs::~CSmallTmpfs()
{
    // A plain umount fails while something still uses the mount; the lazy one detaches it from the
    // folder at once.
    if (m_bMounted && Shell("umount '" + m_path + "' 2>/dev/null") != 0) Shell("umount -l '" + m_path + "'");
}

bool StraceWorks()
{
    // Tracing a trivial command shows both that strace is installed and that ptrace is permitted
    // here.
    return Shell("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

ChildRunRecord RunWorkerUnderStrace(const WorkerKind& w, const std::string& path, const std::string& strInject,
                                    bool bCancelOnSignal)
{
    TempDir dir;
    const std::string report = dir.file("report");
    // The worker is told by address, so w must be one of the two global objects, not a copy.
    const bool bSplit = &w == &kSplitWorker;
    ::setenv("TARVEX_CHILD_WORKER", w.pszName, 1);
    ::setenv("TARVEX_CHILD_REPORT", report.c_str(), 1);
    ::setenv("TARVEX_CHILD_A", PathFromBuffer(bSplit ? g_szComminuteSource : g_szMergeTarget).ToUtf8().c_str(), 1);
    ::setenv("TARVEX_CHILD_B", PathFromBuffer(bSplit ? g_szComminuteFolder : g_szMergeChipBase).ToUtf8().c_str(), 1);
    ::setenv("TARVEX_CHILD_N1", std::to_string(bSplit ? g_nChipTotal : g_nMergeChipTotal).c_str(), 1);
    ::setenv("TARVEX_CHILD_N2", std::to_string(g_nBlocksPerChip).c_str(), 1);
    ::setenv("TARVEX_CHILD_N3", std::to_string(g_nComminuteSourceSize).c_str(), 1);
    ::setenv("TARVEX_CHILD_CANCEL_ON_SIGNAL", bCancelOnSignal ? "1" : "0", 1);
    // LeakSanitizer stops the process with ptrace at its exit, which fails under strace.
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    const std::optional<std::string> asanWas = pszAsan ? std::optional<std::string>(pszAsan) : std::nullopt;
    ::setenv("ASAN_OPTIONS", ((asanWas ? *asanWas + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
    // Resolved here, since in the shell or in strace the same link would name that program
    // instead.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // "read:error=EIO:when=3" gives "read"; without a colon the whole string is the call.
    const std::string strCalls = strInject.substr(0, strInject.find(':'));
    const std::string strPath = path.empty() ? std::string() : " -P '" + path + "'";
    const std::string cmd = "strace -f -qq -o /dev/null -e trace=" + strCalls + " -e inject=" + strInject + strPath + " '" + exe +
                            "' --gtest_filter=WorkerChild.DISABLED_Run --gtest_also_run_disabled_tests >/dev/null 2>&1";
    // Shell returns only when the child has ended, so the report is complete when it is read.
    // Unsetting its variable afterwards makes WorkerChild skip again in this process.
    const int nStatus = Shell(cmd);
    ::unsetenv("TARVEX_CHILD_REPORT");
    if (asanWas) ::setenv("ASAN_OPTIONS", asanWas->c_str(), 1);
    else ::unsetenv("ASAN_OPTIONS");

    ChildRunRecord child;
    std::ifstream in(report);
    if (in >> child.nResult >> child.nProgress) {
        // The extraction stops before the line break; without this step getline would read an
        // empty rest instead of the failure text.
        in.ignore(1);
        std::getline(in, child.strFailure);
        // The report is written even when a check in the child failed, so the exit status decides
        // bRan.
        child.bRan = nStatus == 0;
    }
    return child;
}

// The child's side of RunWorkerUnderStrace; does nothing in an ordinary run.
TEST(WorkerChild, DISABLED_Run)
{
    const char* pszReport = std::getenv("TARVEX_CHILD_REPORT");
    if (!pszReport) GTEST_SKIP() << "runs only as the child of RunWorkerWithReadError";
    const bool bSplit = std::strcmp(std::getenv("TARVEX_CHILD_WORKER"), kSplitWorker.pszName) == 0;
    const WorkerKind& w = bSplit ? kSplitWorker : kMergeWorker;
    const std::string a = std::getenv("TARVEX_CHILD_A"), b = std::getenv("TARVEX_CHILD_B");
    const UINT n1 = UINT(std::stoul(std::getenv("TARVEX_CHILD_N1")));
    const UINT n2 = UINT(std::stoul(std::getenv("TARVEX_CHILD_N2")));
    const ULONGLONG n3 = std::stoull(std::getenv("TARVEX_CHILD_N3"));
    if (bSplit) SetSplitInputs(a, b, n1, n2, n3);
    else SetMergeInputs(a, b, n1);
    if (std::strcmp(std::getenv("TARVEX_CHILD_CANCEL_ON_SIGNAL"), "1") == 0) {
        // A signal handler must be a plain function, so the lambda cannot capture w and reaches
        // the state through a static.
        static std::atomic<int32_t>* s_pState = &w.kind.nState;
        std::signal(SIGUSR1, [](int) { s_pState->store(TS_CANCEL); });
    }

    RunRecord run = RunWorker(w);
    // The child does not know what the injected fault should lead to, so it checks the run against
    // its own result; the parent judges the value.
    ExpectOrderlyEnd(w, run, run.nResult);
    std::ofstream out(pszReport);
    // Numbers on the first line and failure text on the second, the order in which
    // RunWorkerUnderStrace reads them.
    out << run.nResult << ' ' << run.ProgressCount(w) << '\n' << FailureText(w.kind) << '\n';
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

bool OnlyAnEmptyLockIsLeft(const std::string& folder, const std::vector<std::string>& vecKept, std::string& strLeftover)
{
    for (const std::string& name : EntriesOf(folder)) {
        if (std::find(vecKept.begin(), vecKept.end(), name) != vecKept.end()) continue;
        const std::string path = folder + "/" + name;
        // rfind at position 0 tests the prefix alone. The length test comes before substr, whose
        // offset would otherwise wrap, and the file type before file_size, which throws for a
        // folder.
        const bool bLock = name.rfind(".tvx-", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".lock" &&
                           std::filesystem::is_regular_file(path) && std::filesystem::file_size(path) == 0;
        if (!bLock) {
            // The first offender in sorted order; strLeftover is not touched when the answer is
            // true.
            strLeftover = name;
            return false;
        }
    }
    return true;
}
