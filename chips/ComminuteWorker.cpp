#include "chips/ComminuteWorker.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/PathBuffer.h"

std::atomic<int32_t> g_nComminuteState{TS_IDLE};
WCHAR g_szComminuteSource[AFX_MAX_PATH];
WCHAR g_szComminuteFolder[AFX_MAX_PATH];
UINT g_nChipTotal;
UINT g_nBlocksPerChip;
ULONGLONG g_nComminuteSourceSize;

namespace {
BOOL SourceChanged(CWorkerRun& run, const CString& strSource)
{
    return run.Fail(strSource + u" changed while it was being split.");
}

// Before any file is written: the source still has the size the plan was made for, the plan
// makes a whole set of it, and an older header chip of NAME is gone, so that a run that does not
// finish leaves no header beside chips it does not count.
BOOL PrepareSplit(CWorkerRun& run, const CFile& fileSource, const CString& strBase)
{
    if (!run.HasBuffer()) return run.Fail(CString(u"Not enough memory for the copy buffer."));
    const CString strSource = fileSource.GetFilePath();
    if (fileSource.GetLength() != g_nComminuteSourceSize) return SourceChanged(run, strSource);
    const CHIPCOUNT count = CountChips(g_nComminuteSourceSize, ULONGLONG(g_nBlocksPerChip) * BLOCK_SIZE);
    if (count.verdict != ChipCountVerdict::ok || count.nChips != g_nChipTotal)
        return run.Fail(u"The chip count and chip size do not fit the size of " + strSource + u".");
    CFileException e;
    return AfxRemoveFile(HeaderChipPath(strBase), &e) || run.Fail(e);
}

// Creates chip strPath and copies up to g_nBlocksPerChip blocks of fileSource into it; nCopied
// grows by the bytes copied and end tells how the copy ended. A complete chip reaches the disk
// before it gets its name; a stopped or failed one is kept as it is. FALSE when a create, read,
// write, flush or close failed.
BOOL CopyChip(CWorkerRun& run, CFile& fileSource, const CString& strPath, ULONGLONG& nCopied, CopyEnd& end)
{
    CFile fileChip;
    CFileException e;
    if (!fileChip.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return run.Fail(e);
    end = CopyBlocks(run, fileSource, fileChip, g_nBlocksPerChip, nCopied);
    if (end == CopyEnd::failed) {
        fileChip.Close();
        return FALSE;
    }
    if (end != CopyEnd::stopped && !fileChip.Flush(&e)) {
        fileChip.Close();
        return run.Fail(e);
    }
    return fileChip.Close(&e) || run.Fail(e);
}

// After the last chip: every byte measured was copied and the source has no more.
BOOL CheckSourceEnded(CWorkerRun& run, CFile& fileSource, ULONGLONG nCopied)
{
    CFileException e;
    const UINT nMore = fileSource.Read(run.GetBuffer(), 1, &e);
    if (nMore == CFile::readFailed) return run.Fail(e);
    if (nMore != 0 || nCopied != g_nComminuteSourceSize) return SourceChanged(run, fileSource.GetFilePath());
    return TRUE;
}

// The header chip goes to disk, and its name with it, before the run reports; one that failed
// on the way is taken away again, since it would vouch for a set that was not reported whole.
BOOL WriteHeaderChip(CWorkerRun& run, const CString& strPath, UINT nChips)
{
    BYTE bytes[HEADER_CHIP_SIZE];
    EncodeChipCount(nChips, bytes);
    CFile fileHeader;
    CFileException e;
    if (!fileHeader.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return run.Fail(e);
    if (!fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e) || !fileHeader.Flush(&e)) {
        fileHeader.Abort();
        return run.Fail(e);
    }
    if (fileHeader.Close(&e) && AfxFlushFolderOf(strPath, &e)) return TRUE;
    AfxRemoveFile(strPath);
    return run.Fail(e);
}

// One split, from the copy of the inputs to the result code; every file is closed on return.
// The state is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Comminute(CWorkerRun& run)
{
    CString strSource = PathFromBuffer(g_szComminuteSource);
    CString strFolder = PathFromBuffer(g_szComminuteFolder);

    CFile fileSource;
    CFileException e;
    if (!fileSource.Open(strSource, CFile::modeRead, &e)) run.SetState(TS_OPEN_FAILED);

    BOOL bFailed = FALSE;
    CString strBase;
    if (run.IsRunning()) {
        strBase = PathInFolder(strFolder, fileSource.GetFileName());
        bFailed = !PrepareSplit(run, fileSource, strBase);
        ULONGLONG nCopied = 0;
        for (UINT i = 1; !bFailed && i <= g_nChipTotal && run.IsRunning(); ++i) {
            CopyEnd end = CopyEnd::blockLimit;
            bFailed = !CopyChip(run, fileSource, ChipPath(strBase, INT(i)), nCopied, end);
            // The source ends only where it was measured to end.
            if (!bFailed && end == CopyEnd::endOfFile && nCopied != g_nComminuteSourceSize)
                bFailed = !SourceChanged(run, strSource);
        }
        if (!bFailed && run.IsRunning()) bFailed = !CheckSourceEnded(run, fileSource, nCopied);
    }
    fileSource.Close();

    // The chips' names reach the disk before the header chip that vouches for them.
    if (!bFailed && run.IsRunning()) {
        const CString strHeader = HeaderChipPath(strBase);
        if (!AfxFlushFolderOf(strHeader, &e)) bFailed = !run.Fail(e);
        else bFailed = !WriteHeaderChip(run, strHeader, g_nChipTotal);
    }

    if (bFailed) return TR_IO_FAILED;
    UINT nResult = TR_FINISHED;
    if (run.GetState() == TS_OPEN_FAILED) nResult = TR_OPEN_FAILED;
    if (run.GetState() == TS_CANCEL) nResult = TR_CANCELED;
    return nResult;
}
}

WORKERKIND g_comminuteWorker(g_nComminuteState, WM_COMMINUTE_PROGRESS, WM_COMMINUTE_DONE, ComminuteThreadProc, Comminute);

UINT ComminuteThreadProc(LPVOID pParam)
{
    return RunWorkerThread(g_comminuteWorker, pParam);
}

BOOL StartComminuteWorker(HWND hWnd)
{
    return StartWorker(g_comminuteWorker, hWnd);
}

BOOL IsComminuteWorkerAlive()
{
    return IsWorkerAlive(g_comminuteWorker);
}

CString GetComminuteFailure()
{
    return g_comminuteWorker.failure.Get();
}
