#include "chips/MergeWorker.h"

#include "chips/CBlockBuffer.h"
#include "chips/ChipNaming.h"
#include "chips/PathBuffer.h"
#include "chips/WorkerRun.h"
#include "framework/core/CFile.h"

std::atomic<int32_t> g_nMergeState{TS_IDLE};
WCHAR g_szMergeTarget[AFX_MAX_PATH];
WCHAR g_szMergeChipBase[AFX_MAX_PATH];
UINT g_nMergeChipTotal;

namespace {
CFailureNote g_failure;

BOOL Fail(const CFileException& e)
{
    g_failure.Set(e);
    return FALSE;
}

BOOL IsRunning()
{
    return g_nMergeState.load() == TS_RUNNING;
}

// Appends the open chip to the output block by block until a short read, posting the running
// block count nBlocks after each block. Stops early when the state leaves TS_RUNNING. FALSE when
// a read or write failed.
BOOL AppendChip(CFile& fileChip, CFile& fileOutput, BYTE* pBuffer, UINT& nBlocks, HWND hWnd)
{
    CFileException e;
    UINT nRead;
    do {
        nRead = fileChip.Read(pBuffer, BLOCK_SIZE, &e);
        if (nRead == CFile::readFailed) return Fail(e);
        if (nRead == 0) break;
        if (!fileOutput.Write(pBuffer, nRead, &e)) return Fail(e);
        PostMessage(hWnd, WM_MERGE_PROGRESS, ++nBlocks, 0);
    } while (nRead == BLOCK_SIZE && IsRunning());
    return TRUE;
}

// One merge, from the copy of the inputs to the result code; every file is closed on return.
// The state word is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Merge(HWND hWnd)
{
    UINT nResult = TR_FINISHED;
    UINT nBlocks = 0;
    CString strTarget = PathFromBuffer(g_szMergeTarget);
    CString strBase = PathFromBuffer(g_szMergeChipBase);

    CFile fileOutput;
    CFileException e;
    if (!fileOutput.Open(strTarget, CFile::modeCreate | CFile::modeReadWrite, &e)) {
        g_failure.Set(e);
        return TR_IO_FAILED;
    }
    CBlockBuffer buffer;
    if (!buffer.IsValid()) {
        g_failure.Set(CString(u"Not enough memory for the copy buffer."));
        return TR_IO_FAILED;
    }

    BOOL bFailed = FALSE;
    CFile fileChip;
    for (UINT i = 1; i < g_nMergeChipTotal + 1; ++i) {
        if (!fileChip.Open(ChipPath(strBase, INT(i)), CFile::modeRead, &e)) g_nMergeState.store(TS_OPEN_FAILED);
        if (IsRunning() && !AppendChip(fileChip, fileOutput, buffer.GetData(), nBlocks, hWnd)) {
            bFailed = TRUE;
            break;
        }
        if (g_nMergeState.load() == TS_OPEN_FAILED) {
            nResult = TR_OPEN_FAILED;
            break;
        }
        fileChip.Close();
        if (g_nMergeState.load() == TS_CANCEL) {
            nResult = TR_CANCELED;
            break;
        }
    }
    fileChip.Close();

    if (!fileOutput.Close(&e) && !bFailed) {
        g_failure.Set(e);
        bFailed = TRUE;
    }
    return bFailed ? TR_IO_FAILED : nResult;
}

// The thread procedure when the starter has already stored TS_RUNNING: storing it again here
// could wipe out a cancel that the dialog stored in between.
UINT MergeStartedProc(LPVOID pParam)
{
    return RunWorkerCopy(g_nMergeState, g_failure, WM_MERGE_DONE, static_cast<HWND>(pParam), Merge);
}
}

UINT MergeThreadProc(LPVOID pParam)
{
    g_nMergeState.store(TS_RUNNING);
    return MergeStartedProc(pParam);
}

BOOL StartMergeWorker(HWND hWnd)
{
    return StartWorkerThread(g_nMergeState, MergeStartedProc, hWnd);
}

CString GetMergeFailure()
{
    return g_failure.Get();
}
