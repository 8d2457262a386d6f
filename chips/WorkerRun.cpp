#include "chips/WorkerRun.h"

#include "chips/TransferResults.h"
#include "res/Resource.h"

namespace {
// Run numbers wrap, but never to 0, which means "no run handed over".
UINT BeginRun(WORKERKIND& kind)
{
    UINT nRun = kind.nCurrentRun.load() + 1;
    if (nRun == 0) nRun = 1;
    kind.nCurrentRun.store(nRun);
    return nRun;
}

BOOL Claim(WORKERKIND& kind)
{
    BOOL bFree = FALSE;
    return kind.bAlive.compare_exchange_strong(bFree, TRUE);
}
}

BOOL StartWorker(WORKERKIND& kind, HWND hWnd)
{
    if (!Claim(kind)) return FALSE;
    const UINT nRun = BeginRun(kind);
    kind.nState.store(TS_RUNNING);
    kind.nHandedRun.store(nRun);
    CWinThread* pThread = nullptr;
    try {
        pThread = AfxBeginThread(kind.pfnThreadProc, hWnd, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    } catch (...) {
    }
    if (pThread) return TRUE;
    kind.nHandedRun.store(0);
    kind.nState.store(TS_IDLE);
    kind.bAlive.store(FALSE);
    return FALSE;
}

BOOL IsWorkerAlive(const WORKERKIND& kind)
{
    return kind.bAlive.load();
}

UINT RunWorkerThread(WORKERKIND& kind, LPVOID pParam)
{
    HWND hWnd = static_cast<HWND>(pParam);
    UINT nRun = kind.nHandedRun.exchange(0);
    if (nRun == 0) {
        // Started directly: while another worker of this kind lives, this one must not touch its
        // files or its state, so it only reports that it did nothing.
        if (!Claim(kind)) {
            PostMessage(hWnd, kind.nDoneMessage, TR_IO_FAILED, 0);
            return 0;
        }
        nRun = BeginRun(kind);
        kind.nState.store(TS_RUNNING);
    }

    UINT nResult;
    try {
        kind.failure.Clear();
        CWorkerRun run(kind, hWnd, nRun);
        nResult = kind.pfnCopy(run);
    } catch (...) {
        nResult = TR_IO_FAILED;
        try {
            kind.failure.Set(WORKERFAILURE::Message(IDP_RUN_UNEXPECTED_ERROR));
        } catch (...) {
        }
    }
    const BOOL bOwnRun = kind.nCurrentRun.load() == nRun;
    if (bOwnRun) kind.nState.store(TS_IDLE);
    // Released before the done message, so that the dialog handling it can start the next run.
    kind.bAlive.store(FALSE);
    if (bOwnRun) {
        try {
            PostMessage(hWnd, kind.nDoneMessage, nResult, 0);
        } catch (...) {
        }
    }
    return 0;
}

int32_t CWorkerRun::GetState() const
{
    if (m_kind.nCurrentRun.load() != m_nRun) return TS_CANCEL;
    return m_kind.nState.load();
}

void CWorkerRun::SetState(int32_t nState)
{
    if (m_kind.nCurrentRun.load() == m_nRun) m_kind.nState.store(nState);
}

BOOL CWorkerRun::Fail(const CFileException& e, FileAction action)
{
    m_kind.failure.Set(e, action);
    return FALSE;
}

BOOL CWorkerRun::Fail(UINT nIDMessage, std::initializer_list<CString> inserts)
{
    return Fail(WORKERFAILURE::Message(nIDMessage, inserts));
}

BOOL CWorkerRun::Fail(const WORKERFAILURE& failure)
{
    m_kind.failure.Set(failure);
    return FALSE;
}

void CWorkerRun::PostProgress()
{
    PostMessage(m_hWnd, m_kind.nProgressMessage, ++m_nBlocks, 0);
}

CopyEnd CopyBlocks(CWorkerRun& run, CFile& fileFrom, CFile& fileTo, ULONGLONG nMaxBlocks, ULONGLONG& nBytes)
{
    static_assert(FILECOPY_BLOCK == BLOCK_SIZE, "the kernel copy's slices are whole blocks of the chip set");
    if (!run.IsRunning()) return CopyEnd::stopped;
    const ULONGLONG nMaxBytes = nMaxBlocks >= COPY_TO_END / BLOCK_SIZE ? COPY_TO_END : nMaxBlocks * BLOCK_SIZE;
    const ULONGLONG nStart = nBytes;
    BOOL bStopped = FALSE;
    // A slice is whole blocks but where the source ended, so the bar gets one message per block
    // it covered; the state is tested after every slice.
    auto onSlice = [&](UINT nSlice) {
        nBytes += nSlice;
        for (UINT n = (nSlice + BLOCK_SIZE - 1) / BLOCK_SIZE; n > 0; --n) run.PostProgress();
        bStopped = !run.IsRunning();
        return !bStopped;
    };
    CFileException e;
    if (!CopyFileData(fileFrom, fileTo, nMaxBytes, run.GetBuffer(), run.GetPace(), onSlice, &e)) {
        // The file the copy failed on tells which side failed.
        run.Fail(e, e.m_strFileName == fileFrom.GetFilePath() ? FileAction::read : FileAction::write);
        return CopyEnd::failed;
    }
    if (nBytes - nStart == nMaxBytes) return CopyEnd::blockLimit;
    return bStopped ? CopyEnd::stopped : CopyEnd::endOfFile;
}
