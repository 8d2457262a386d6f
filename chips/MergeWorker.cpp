#include "chips/MergeWorker.h"

#include "chips/ChipNaming.h"
#include "chips/PathBuffer.h"

std::atomic<int32_t> g_nMergeState{TS_IDLE};
WCHAR g_szMergeTarget[AFX_MAX_PATH];
WCHAR g_szMergeChipBase[AFX_MAX_PATH];
UINT g_nMergeChipTotal;

namespace {
// One merge, from the copy of the inputs to the result code; every file is closed on return.
// The state is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Merge(CWorkerRun& run)
{
    CString strTarget = PathFromBuffer(g_szMergeTarget);
    CString strBase = PathFromBuffer(g_szMergeChipBase);

    CFile fileOutput;
    CFileException e;
    if (!fileOutput.Open(strTarget, CFile::modeCreate | CFile::modeReadWrite, &e)) {
        run.Fail(e);
        return TR_IO_FAILED;
    }
    if (!run.HasBuffer()) {
        run.Fail(CString(u"Not enough memory for the copy buffer."));
        return TR_IO_FAILED;
    }

    UINT nResult = TR_FINISHED;
    BOOL bFailed = FALSE;
    CFile fileChip;
    for (UINT i = 1; i < g_nMergeChipTotal + 1; ++i) {
        if (!fileChip.Open(ChipPath(strBase, INT(i)), CFile::modeRead, &e)) run.SetState(TS_OPEN_FAILED);
        ULONGLONG nBytes = 0;
        if (run.IsRunning() && CopyBlocks(run, fileChip, fileOutput, COPY_TO_END, nBytes) == CopyEnd::failed) {
            bFailed = TRUE;
            break;
        }
        if (run.GetState() == TS_OPEN_FAILED) {
            nResult = TR_OPEN_FAILED;
            break;
        }
        fileChip.Close();
        if (run.GetState() == TS_CANCEL) {
            nResult = TR_CANCELED;
            break;
        }
    }
    fileChip.Close();

    if (!fileOutput.Close(&e) && !bFailed) bFailed = !run.Fail(e);
    return bFailed ? TR_IO_FAILED : nResult;
}
}

WORKERKIND g_mergeWorker(g_nMergeState, WM_MERGE_PROGRESS, WM_MERGE_DONE, MergeThreadProc, Merge);

UINT MergeThreadProc(LPVOID pParam)
{
    return RunWorkerThread(g_mergeWorker, pParam);
}

BOOL StartMergeWorker(HWND hWnd)
{
    return StartWorker(g_mergeWorker, hWnd);
}

BOOL IsMergeWorkerAlive()
{
    return IsWorkerAlive(g_mergeWorker);
}

CString GetMergeFailure()
{
    return g_mergeWorker.failure.Get();
}
