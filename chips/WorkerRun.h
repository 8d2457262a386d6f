#pragma once
// What both workers share: the descriptor of a worker kind, the start from a dialog, the run
// around the copy, and the one block-copy loop that moves every byte.

#include "chips/CBlockBuffer.h"
#include "chips/CFailureNote.h"
#include "chips/TransferStates.h"
#include "framework/core/CFile.h"
#include "framework/core/CWinThread.h"
#include "framework/core/FileCopy.h"
#include "framework/core/WindowHandle.h"

#include <atomic>
#include <cstdint>

class CWorkerRun;

// One kind of worker (split or merge): its state word, its thread procedure, its messages, the
// copy it runs and the note it leaves for its dialog. There is one object per kind; the program,
// the benchmark driver and the tests start and watch workers only through it.
struct WORKERKIND {
    WORKERKIND(std::atomic<int32_t>& nStateWord, UINT nProgress, UINT nDone, AFX_THREADPROC pfnProc,
               UINT (*pfnRun)(CWorkerRun&))
        : nState(nStateWord), nProgressMessage(nProgress), nDoneMessage(nDone), pfnThreadProc(pfnProc), pfnCopy(pfnRun)
    {
    }
    WORKERKIND(const WORKERKIND&) = delete;
    WORKERKIND& operator=(const WORKERKIND&) = delete;

    std::atomic<int32_t>& nState;  // TS_ value; the dialog stores only TS_CANCEL
    const UINT nProgressMessage;   // wParam = blocks copied so far in the run
    const UINT nDoneMessage;       // wParam = TR_ code, the run's last message
    const AFX_THREADPROC pfnThreadProc;
    // The copy itself: returns a TR_ code with every file closed. Runs on the worker thread.
    UINT (*const pfnCopy)(CWorkerRun& run);
    CFailureNote failure;

    // The number of the latest run; a worker acts only while its own number is the latest.
    std::atomic<UINT> nCurrentRun{0};
    // The run that StartWorker began and that the next thread procedure takes over (0: none).
    std::atomic<UINT> nHandedRun{0};
    // TRUE from the start of a run until its worker has made its last store.
    std::atomic<BOOL> bAlive{FALSE};
};

// Starts a run of kind for the dialog hWnd: TS_RUNNING is stored before the thread exists, so the
// dialog cannot close under a worker that is still starting and a cancel stored at any moment
// after this returns is seen. FALSE, with the state word unchanged, while a worker of this kind is
// still alive; FALSE, with TS_IDLE, when no thread could be started.
BOOL StartWorker(WORKERKIND& kind, HWND hWnd);

// TRUE while a worker of kind may still touch a file or its state word.
BOOL IsWorkerAlive(const WORKERKIND& kind);

// The body of every thread procedure; pParam is the dialog's window handle. Takes over the run
// that StartWorker began; a procedure started directly with AfxBeginThread begins a run of its
// own and stores TS_RUNNING first, or, while another worker of its kind lives, touches nothing and
// only posts its done message with TR_IO_FAILED. Runs the copy, stores TS_IDLE and posts the done
// message with the code, unless the run is no longer the kind's latest. Returns 0, the thread's
// exit code.
UINT RunWorkerThread(WORKERKIND& kind, LPVOID pParam);

// One run of a worker, as its copy routine sees it.
class CWorkerRun {
public:
    CWorkerRun(WORKERKIND& kind, HWND hWnd, UINT nRun) : m_kind(kind), m_hWnd(hWnd), m_nRun(nRun) {}

    // The state word, read afresh; a run that is no longer the latest reads TS_CANCEL.
    int32_t GetState() const;
    BOOL IsRunning() const { return GetState() == TS_RUNNING; }
    // Stores nState, only while this run is the latest.
    void SetState(int32_t nState);

    // Records a failure for the front end; always FALSE, so that a caller can return it.
    BOOL Fail(const CFileException& e, FileAction action = FileAction::access);
    // Message nID of the string table with its inserts.
    BOOL Fail(UINT nIDMessage, std::initializer_list<CString> inserts = {});
    BOOL Fail(const WORKERFAILURE& failure);
    CFailureNote& GetFailureNote() { return m_kind.failure; }

    BYTE* GetBuffer() const { return m_buffer.GetData(); }
    BOOL HasBuffer() const { return m_buffer.IsValid(); }
    // The length of the kernel's slices, learnt over the whole run.
    CCopyPace& GetPace() { return m_pace; }

    // Counts one more block and posts the progress message with the count.
    void PostProgress();

private:
    WORKERKIND& m_kind;
    HWND m_hWnd;
    UINT m_nRun;
    UINT m_nBlocks = 0;
    CBlockBuffer m_buffer;
    CCopyPace m_pace;
};

// How a CopyBlocks call ended.
enum class CopyEnd {
    endOfFile,   // fileFrom has no more
    blockLimit,  // nMaxBlocks blocks were copied
    stopped,     // the state word left TS_RUNNING before the first slice or after one
    failed,      // a read, a write or the kernel's copy failed; the failure note says which and why
};
constexpr ULONGLONG COPY_TO_END = ~ULONGLONG(0);

// The copy loop of both workers: copies up to nMaxBlocks blocks from fileFrom to fileTo at their
// current positions, in the kernel where it takes the pair, else through the run's buffer. The
// state is tested before the first slice and after each (a slice of the kernel's is as long as
// the run's pace allows, one of the buffer's is one block); after each slice one progress message
// is posted per block it covered, the short last block of a file included. nBytes grows by the
// bytes copied.
CopyEnd CopyBlocks(CWorkerRun& run, CFile& fileFrom, CFile& fileTo, ULONGLONG nMaxBlocks, ULONGLONG& nBytes);
