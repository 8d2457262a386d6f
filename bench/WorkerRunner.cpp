// tarvex_bench_worker: one run of a transfer worker, driven by a headless message target, as a
// process of its own so that the driver can read its peak memory through wait4.
//
//   tarvex_bench_worker split SOURCE FOLDER CHIP_MIB   chips SOURCE into FOLDER
//   tarvex_bench_worker merge BASE CHIPS OUTPUT        joins BASE.D01 .. BASE.Dnn into OUTPUT
//   tarvex_bench_worker cancel SOURCE FOLDER CHIP_MIB AFTER
//                                                      a split cancelled after AFTER progress messages;
//                                                      prints cancel_ns, from the cancel to the done message
//   tarvex_bench_worker posts COUNT                    times PostMessage to a headless target
//
// Prints key=value lines: copy_ns (from the start of the worker to its done message being posted),
// result (the TR_ code), messages (progress messages posted). Exit status 0 only for TR_FINISHED
// with the expected number of progress messages.

#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "chips/PathBuffer.h"
#include "framework/core/CHeadlessTarget.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore>
#include <string>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;

long long NanosSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Counts the progress messages and wakes the waiting thread on the done message only: a
// wake-up per message would charge the worker for a waiter that the dialog does not have.
struct DoneWaiter {
    explicit DoneWaiter(const WORKERKIND& kind) : m_nProgress(kind.nProgressMessage), m_nDone(kind.nDoneMessage)
    {
        target.SetKeepMessages(FALSE);
        target.SetOnPost([this](const CPostedMessage& m) {
            if (m.message == m_nProgress) {
                if (nMessages.fetch_add(1, std::memory_order_relaxed) + 1 == nWakeAt) reached.release();
            } else if (m.message == m_nDone) {
                nResult = UINT(m.wParam);
                tDone = Clock::now();
                done.release();
            }
        });
    }
    UINT m_nProgress;
    UINT m_nDone;
    std::atomic<unsigned long long> nMessages{0};
    UINT nResult = 0xDEAD;
    Clock::time_point tDone;
    std::binary_semaphore done{0};
    unsigned long long nWakeAt = 0;  // the progress message that releases reached (0: none)
    std::binary_semaphore reached{0};
    CHeadlessTarget target;  // last, so that its handle goes before the members its callback uses
};

int Report(const DoneWaiter& w, Clock::time_point t0, unsigned long long nExpected)
{
    long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(w.tDone - t0).count();
    std::printf("copy_ns=%lld\nresult=%u\nmessages=%llu\nexpected=%llu\n", ns, w.nResult,
                w.nMessages.load(), nExpected);
    return w.nResult == TR_FINISHED && w.nMessages.load() == nExpected ? 0 : 1;
}

bool SizeOf(const char* pszPath, unsigned long long& nSize)
{
    struct stat st;
    if (::stat(pszPath, &st) != 0) return false;
    nSize = (unsigned long long)st.st_size;
    return true;
}

// Sets the split's inputs as the split dialog does; the source's size in nSize. FALSE when the
// source is missing or does not make 1 to 100 chips.
bool SetSplitInputs(const char* pszSource, const char* pszFolder, UINT nMiB, unsigned long long& nSize)
{
    if (!SizeOf(pszSource, nSize)) {
        std::fprintf(stderr, "no source %s\n", pszSource);
        return false;
    }
    ULONGLONG nChipSize = ChipSizeOf(nMiB);
    CHIPCOUNT count = CountChips(nSize, nChipSize);
    if (count.verdict != ChipCountVerdict::ok) {
        std::fprintf(stderr, "a source of %llu bytes does not make 1 to 100 chips of %u MiB\n", nSize, nMiB);
        return false;
    }
    if (!CopyToPathBuffer(g_szComminuteSource, CString::FromUtf8(pszSource)) ||
        !CopyToPathBuffer(g_szComminuteFolder, CString::FromUtf8(pszFolder)))
        return false;
    g_nChipTotal = count.nChips;
    g_nBlocksPerChip = BlocksPerChip(nChipSize);
    g_nComminuteSourceSize = nSize;
    return true;
}

int Split(const char* pszSource, const char* pszFolder, UINT nMiB)
{
    unsigned long long nSize = 0;
    if (!SetSplitInputs(pszSource, pszFolder, nMiB, nSize)) return 2;
    DoneWaiter w(g_comminuteWorker);
    Clock::time_point t0 = Clock::now();
    if (!StartWorker(g_comminuteWorker, w.target.GetSafeHwnd())) return 2;
    w.done.acquire();
    return Report(w, t0, BlockTotal(nSize));
}

// A split that this thread cancels, as the dialog does, once nAfter progress messages have
// arrived: the time from the store of TS_CANCEL to the done message is what a user waits.
int CancelSplit(const char* pszSource, const char* pszFolder, UINT nMiB, unsigned long long nAfter)
{
    unsigned long long nSize = 0;
    if (!SetSplitInputs(pszSource, pszFolder, nMiB, nSize)) return 2;
    DoneWaiter w(g_comminuteWorker);
    w.nWakeAt = nAfter;
    if (!StartWorker(g_comminuteWorker, w.target.GetSafeHwnd())) return 2;
    w.reached.acquire();
    Clock::time_point tCancel = Clock::now();
    g_comminuteWorker.nState.store(TS_CANCEL);
    w.done.acquire();
    long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(w.tDone - tCancel).count();
    std::printf("cancel_ns=%lld\nresult=%u\nmessages=%llu\nexpected=%llu\n", ns, w.nResult, w.nMessages.load(),
                (unsigned long long)BlockTotal(nSize));
    // A run too short to be caught still ends in order; the harness counts only the cancelled ones.
    return w.nResult == TR_CANCELED || w.nResult == TR_FINISHED ? 0 : 1;
}

int Merge(const char* pszBase, UINT nChips, const char* pszOutput)
{
    unsigned long long nBlocks = 0;
    for (UINT i = 1; i <= nChips; ++i) {
        char szChip[4200];
        std::snprintf(szChip, sizeof szChip, "%s.D%02u", pszBase, i);
        unsigned long long nSize = 0;
        if (!SizeOf(szChip, nSize)) {
            std::fprintf(stderr, "no chip %s\n", szChip);
            return 2;
        }
        nBlocks += BlockTotal(nSize);
    }
    if (!CopyToPathBuffer(g_szMergeTarget, CString::FromUtf8(pszOutput)) ||
        !CopyToPathBuffer(g_szMergeChipBase, CString::FromUtf8(pszBase)))
        return 2;
    g_nMergeChipTotal = nChips;

    DoneWaiter w(g_mergeWorker);
    Clock::time_point t0 = Clock::now();
    if (!StartWorker(g_mergeWorker, w.target.GetSafeHwnd())) return 2;
    w.done.acquire();
    return Report(w, t0, nBlocks);
}

// The cost of one PostMessage to a headless target that keeps no messages, on this thread.
int Posts(unsigned long long nCount)
{
    CHeadlessTarget target;
    target.SetKeepMessages(FALSE);
    HWND hWnd = target.GetSafeHwnd();
    Clock::time_point t0 = Clock::now();
    for (unsigned long long i = 0; i < nCount; ++i) PostMessage(hWnd, WM_COMMINUTE_PROGRESS, WPARAM(i + 1), 0);
    long long ns = NanosSince(t0);
    std::printf("posts=%llu\npost_total_ns=%lld\n", nCount, ns);
    return target.Count() == nCount ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "split") == 0) return Split(argv[2], argv[3], UINT(std::atoi(argv[4])));
    if (argc == 5 && std::strcmp(argv[1], "merge") == 0) return Merge(argv[2], UINT(std::atoi(argv[3])), argv[4]);
    if (argc == 6 && std::strcmp(argv[1], "cancel") == 0)
        return CancelSplit(argv[2], argv[3], UINT(std::atoi(argv[4])), std::strtoull(argv[5], nullptr, 10));
    if (argc == 3 && std::strcmp(argv[1], "posts") == 0) return Posts(std::strtoull(argv[2], nullptr, 10));
    std::fprintf(stderr,
                 "usage: %s split SOURCE FOLDER CHIP_MIB | merge BASE CHIPS OUTPUT | cancel SOURCE FOLDER CHIP_MIB "
                 "AFTER_BLOCKS | posts COUNT\n", argv[0]);
    return 2;
}
