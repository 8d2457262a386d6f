#include "chips/ComminuteWorker.h"

#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/PathBuffer.h"

std::atomic<int32_t> g_nComminuteState{TS_IDLE};
WCHAR g_szComminuteSource[AFX_MAX_PATH];
WCHAR g_szComminuteFolder[AFX_MAX_PATH];
UINT g_nChipTotal;
UINT g_nBlocksPerChip;

namespace {
// Creates chip strPath and copies up to g_nBlocksPerChip blocks of fileSource into it. FALSE when
// a create, read, write or close failed; the chip then keeps what was written.
BOOL CopyChip(CWorkerRun& run, CFile& fileSource, const CString& strPath)
{
    CFile fileChip;
    CFileException e;
    if (!fileChip.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return run.Fail(e);
    ULONGLONG nBytes = 0;
    if (CopyBlocks(run, fileSource, fileChip, g_nBlocksPerChip, nBytes) == CopyEnd::failed) return FALSE;
    return fileChip.Close(&e) || run.Fail(e);
}

BOOL WriteHeaderChip(CWorkerRun& run, const CString& strPath, UINT nChips)
{
    BYTE bytes[HEADER_CHIP_SIZE];
    EncodeChipCount(nChips, bytes);
    CFile fileHeader;
    CFileException e;
    if (!fileHeader.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return run.Fail(e);
    if (!fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e)) return run.Fail(e);
    return fileHeader.Close(&e) || run.Fail(e);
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
        if (!run.HasBuffer()) bFailed = !run.Fail(CString(u"Not enough memory for the copy buffer."));
        // The source running out does not end this loop: later chips are then created empty.
        for (UINT i = 1; !bFailed && i <= g_nChipTotal && run.IsRunning(); ++i)
            bFailed = !CopyChip(run, fileSource, ChipPath(strBase, INT(i)));
    }
    fileSource.Close();

    // A set gets its header chip only when every chip is complete.
    if (!bFailed && run.IsRunning()) bFailed = !WriteHeaderChip(run, HeaderChipPath(strBase), g_nChipTotal);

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
