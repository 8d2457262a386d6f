#include "chips/MergeWorker.h"

#include "chips/ChipNaming.h"
#include "chips/PathBuffer.h"
#include "framework/core/FileStatus.h"

std::atomic<int32_t> g_nMergeState{TS_IDLE};
WCHAR g_szMergeTarget[AFX_MAX_PATH];
WCHAR g_szMergeChipBase[AFX_MAX_PATH];
UINT g_nMergeChipTotal;

namespace {
// Appends the open chip to the output. A chip that ends at another size than it had when it was
// opened, or has grown meanwhile, changed during the run. FALSE when that, a read or a write
// failed; a stop is not a failure.
BOOL AppendChip(CWorkerRun& run, CFile& fileChip, CFile& fileOutput)
{
    const ULONGLONG nSize = fileChip.GetLength();
    ULONGLONG nBytes = 0;
    const CopyEnd end = CopyBlocks(run, fileChip, fileOutput, COPY_TO_END, nBytes);
    if (end == CopyEnd::failed) return FALSE;
    if (end == CopyEnd::endOfFile && (nBytes != nSize || fileChip.GetLength() != nSize))
        return run.Fail(fileChip.GetFilePath() + u" changed while it was being merged.");
    return TRUE;
}

// One merge, from the copy of the inputs to the result code; every file is closed on return.
// The state is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Merge(CWorkerRun& run)
{
    CString strTarget = PathFromBuffer(g_szMergeTarget);
    CString strBase = PathFromBuffer(g_szMergeChipBase);
    const CString strPartial = MergePartialPath(strTarget);

    CFileException e;
    if (!run.HasBuffer()) {
        run.Fail(CString(u"Not enough memory for the copy buffer."));
        return TR_IO_FAILED;
    }
    // No set has no chips; merging none would only empty the target.
    if (g_nMergeChipTotal == 0) {
        run.Fail(u"There are no chips to merge into " + strTarget + u".");
        return TR_IO_FAILED;
    }
    // The output is written beside the target and takes its name only when it is whole, so a
    // run that does not finish leaves the file that had the name as it was. That name must be
    // free to take before anything is written.
    CFile fileOutput;
    if (!AfxCanReplace(strTarget, &e) || !fileOutput.Open(strPartial, CFile::modeCreate | CFile::modeReadWrite, &e)) {
        run.Fail(e);
        return TR_IO_FAILED;
    }

    UINT nResult = TR_FINISHED;
    BOOL bFailed = FALSE;
    CFile fileChip;
    for (UINT i = 1; i < g_nMergeChipTotal + 1; ++i) {
        if (!fileChip.Open(ChipPath(strBase, INT(i)), CFile::modeRead, &e)) run.SetState(TS_OPEN_FAILED);
        if (run.IsRunning() && !AppendChip(run, fileChip, fileOutput)) {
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

    // Only a whole output is flushed and renamed; any other stays under the partial name.
    if (!bFailed && nResult == TR_FINISHED && !fileOutput.Flush(&e)) bFailed = !run.Fail(e);
    if (!fileOutput.Close(&e) && !bFailed) bFailed = !run.Fail(e);
    if (!bFailed && nResult == TR_FINISHED) {
        if (AfxRenameFile(strPartial, strTarget, &e) && AfxFlushFolderOf(strTarget, &e)) return TR_FINISHED;
        bFailed = !run.Fail(e);
    }
    if (AfxPathExists(strPartial)) run.GetFailureNote().SetPartialPath(strPartial);
    return bFailed ? TR_IO_FAILED : nResult;
}
}

CString MergePartialPath(const CString& strTarget)
{
    return strTarget + u".part";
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

CString GetMergePartialPath()
{
    return g_mergeWorker.failure.GetPartialPath();
}
