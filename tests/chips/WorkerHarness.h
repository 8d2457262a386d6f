#pragma once
// Drives the two transfer workers in tests: real threads posting to a headless target, real
// files, and real faults made by other processes or the kernel.

#include "support/TempDir.h"

#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "framework/core/CHeadlessTarget.h"
#include "framework/core/CWinThread.h"

#include <cstdio>
#include <ostream>
#include <deque>
#include <functional>
#include <string>
#include <vector>

constexpr size_t kKiB64 = 65536;
constexpr size_t kMiB = 1048576;
// The usual job: a source of three 1 MiB chips, the last one 100000 bytes; 16 + 16 + 2 blocks.
constexpr size_t kSourceSize = 2 * kMiB + 100000;
constexpr UINT kSourceBlocks = 34;

// One of the two workers: the program's own descriptor, with a name for test output.
struct WorkerKind {
    const char* pszName;
    WORKERKIND& kind;
};
extern const WorkerKind kSplitWorker;
extern const WorkerKind kMergeWorker;
// Parameterised tests print the worker's name, not its address.
void PrintTo(const WorkerKind* w, std::ostream* os);

enum class StartBy { starter, threadProc };

// What a run posted, and the state word at the moment its done message was posted.
struct RunRecord {
    std::deque<CPostedMessage> messages;
    int32_t nStateAtDone = -1;
    UINT nResult = 0xDEAD;
    size_t ProgressCount(const WorkerKind& w) const;
};

// Starts the worker whose inputs are set, runs whileRunning, and waits for the done message. With
// nCancelAt > 0 the test stores TS_CANCEL at the moment the nCancelAt-th progress message is posted.
// onProgress runs on the worker's thread as each progress message is posted, with its count.
RunRecord RunWorker(const WorkerKind& w, UINT nCancelAt = 0, StartBy start = StartBy::starter,
                    const std::function<void(CHeadlessTarget&)>& whileRunning = {},
                    const std::function<void(UINT)>& onProgress = {});

// What every run must show, whatever its end: progress wParams 1..n in posting order, lParam 0,
// one done message carrying nResult and nothing after it, TS_IDLE when it was posted, no worker
// alive afterwards, and a failure text exactly when the result is TR_IO_FAILED.
void ExpectOrderlyEnd(const WorkerKind& w, const RunRecord& run, UINT nResult);
// The failure the worker's note holds, on one line for the tests' checks: the message's ID and its
// inserts when there is a message, then the file failure's sentence and the system's words for it:
// "Disk full while accessing /x/film.avi.D02. (No space left on device)".
std::string FailureText(const WORKERKIND& kind);

void SetSplitInputs(const std::string& source, const std::string& folder, UINT nChips, UINT nBlocksPerChip,
                    ULONGLONG nSourceSize);
// Sets the split's inputs as the split dialog does, from the source's size now and a chip size
// in MiB; returns the verdict.
CHIPCOUNT PlanSplit(const std::string& source, const std::string& folder, UINT nMiB);
void SetMergeInputs(const std::string& target, const std::string& base, UINT nChips);

std::string ChipFile(const std::string& base, int nIndex);
std::string HeaderFile(const std::string& base);
std::vector<unsigned char> Slice(const std::vector<unsigned char>& bytes, size_t nOffset, size_t nCount);
std::vector<unsigned char> Concat(const std::vector<std::vector<unsigned char>>& pieces);
bool IsRegularFile(const std::string& path);
// The names in folder, sorted, "." and ".." aside.
std::vector<std::string> EntriesOf(const std::string& folder);
// What a killed run may leave beside the files it did not touch: at most the empty lock of its
// set, which the next run of the set takes over and removes. FALSE, with the name, for any
// other leftover.
bool OnlyAnEmptyLockIsLeft(const std::string& folder, const std::vector<std::string>& vecKept, std::string& strLeftover);
bool IsDirectory(const std::string& path);

// Waits for cond, checking it every millisecond; false when it has not come true in a minute.
bool WaitUntil(const std::function<bool()>& cond);
// True when a thread of this process other than the caller is inside openat (blocked on a FIFO).
bool OtherThreadInOpen();
// Lets a test write to a FIFO whose reader may already have gone.
void IgnoreSigpipe();

// Another process that holds flock -x on a file until this object goes.
class CLockHolder {
public:
    explicit CLockHolder(const std::string& path);
    ~CLockHolder();
    bool IsHeld() const { return m_nPid > 0; }

private:
    FILE* m_pPipe = nullptr;
    int m_nPid = 0;
};

// A small tmpfs (1 MiB unless told) mounted on a new folder until this object goes.
class CSmallTmpfs {
public:
    explicit CSmallTmpfs(const std::string& path, size_t nBytes = kMiB);
    ~CSmallTmpfs();
    bool IsMounted() const { return m_bMounted; }

private:
    std::string m_path;
    bool m_bMounted = false;
};

// A run of the worker whose inputs are set, in a child process under strace with a fault
// injected into the system calls that touch path (any path when it is empty): strInject is strace's -e inject= value, for
// example "read:error=EIO:when=3" or "close:error=EIO". With bCancelOnSignal the child stores
// TS_CANCEL from a SIGUSR1 handler, for "openat:signal=SIGUSR1".
struct ChildRunRecord {
    bool bRan = false;      // the child ran and passed ExpectOrderlyEnd
    UINT nResult = 0xDEAD;
    size_t nProgress = 0;
    std::string strFailure;
};
bool StraceWorks();
ChildRunRecord RunWorkerUnderStrace(const WorkerKind& w, const std::string& path, const std::string& strInject,
                                    bool bCancelOnSignal = false);
