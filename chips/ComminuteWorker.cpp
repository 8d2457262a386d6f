#include "chips/ComminuteWorker.h"

#include "chips/CBlockBuffer.h"
#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/PathBuffer.h"
#include "chips/WorkerRun.h"
#include "framework/core/CFile.h"

std::atomic<int32_t> g_nComminuteState{TS_IDLE};
WCHAR g_szComminuteSource[AFX_MAX_PATH];
WCHAR g_szComminuteFolder[AFX_MAX_PATH];
UINT g_nChipTotal;
UINT g_nBlocksPerChip;

namespace {
CFailureNote g_failure;

BOOL Fail(const CFileException& e)
{
    g_failure.Set(e);
    return FALSE;
}

BOOL IsRunning()
{
    return g_nComminuteState.load() == TS_RUNNING;
}

// Creates chip strPath and copies up to g_nBlocksPerChip blocks of fileSource into it, posting
// the running block count nBlocks after each. FALSE when a create, read or write failed; the
// chip then keeps what was written.
BOOL CopyChip(CFile& fileSource, const CString& strPath, BYTE* pBuffer, UINT& nBlocks, HWND hWnd)
{
    CFile fileChip;
    CFileException e;
    if (!fileChip.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return Fail(e);
    for (UINT j = 0; j < g_nBlocksPerChip && IsRunning(); ++j) {
        UINT nRead = fileSource.Read(pBuffer, BLOCK_SIZE, &e);
        if (nRead == CFile::readFailed) return Fail(e);
        if (nRead == 0) break;
        if (!fileChip.Write(pBuffer, nRead, &e)) return Fail(e);
        PostMessage(hWnd, WM_COMMINUTE_PROGRESS, ++nBlocks, 0);
        if (nRead < BLOCK_SIZE) break;
    }
    return fileChip.Close(&e) || Fail(e);
}

BOOL WriteHeaderChip(const CString& strPath, UINT nChips)
{
    BYTE bytes[HEADER_CHIP_SIZE];
    EncodeChipCount(nChips, bytes);
    CFile fileHeader;
    CFileException e;
    if (!fileHeader.Open(strPath, CFile::modeCreate | CFile::modeReadWrite, &e)) return Fail(e);
    if (!fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e)) return Fail(e);
    return fileHeader.Close(&e) || Fail(e);
}

// One split, from the copy of the inputs to the result code; every file is closed on return.
// The state word is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Comminute(HWND hWnd)
{
    UINT nResult = TR_FINISHED;
    CString strSource = PathFromBuffer(g_szComminuteSource);
    CString strFolder = PathFromBuffer(g_szComminuteFolder);

    CFile fileSource;
    CFileException e;
    if (!fileSource.Open(strSource, CFile::modeRead, &e)) g_nComminuteState.store(TS_OPEN_FAILED);

    BOOL bFailed = FALSE;
    CString strBase;
    if (IsRunning()) {
        strBase = PathInFolder(strFolder, fileSource.GetFileName());
        UINT nBlocks = 0;
        CBlockBuffer buffer;
        if (!buffer.IsValid()) {
            g_failure.Set(CString(u"Not enough memory for the copy buffer."));
            bFailed = TRUE;
        }
        // The source running out does not end this loop: later chips are then created empty.
        for (UINT i = 1; !bFailed && i <= g_nChipTotal && IsRunning(); ++i)
            bFailed = !CopyChip(fileSource, ChipPath(strBase, INT(i)), buffer.GetData(), nBlocks, hWnd);
    }

    if (g_nComminuteState.load() != TS_OPEN_FAILED) fileSource.Close();

    // A set gets its header chip only when every chip is complete.
    if (!bFailed && IsRunning()) bFailed = !WriteHeaderChip(HeaderChipPath(strBase), g_nChipTotal);

    if (bFailed) return TR_IO_FAILED;
    if (g_nComminuteState.load() == TS_OPEN_FAILED) nResult = TR_OPEN_FAILED;
    if (g_nComminuteState.load() == TS_CANCEL) nResult = TR_CANCELED;
    return nResult;
}

// The thread procedure when the starter has already stored TS_RUNNING: storing it again here
// could wipe out a cancel that the dialog stored in between.
UINT ComminuteStartedProc(LPVOID pParam)
{
    return RunWorkerCopy(g_nComminuteState, g_failure, WM_COMMINUTE_DONE, static_cast<HWND>(pParam), Comminute);
}
}

UINT ComminuteThreadProc(LPVOID pParam)
{
    g_nComminuteState.store(TS_RUNNING);
    return ComminuteStartedProc(pParam);
}

BOOL StartComminuteWorker(HWND hWnd)
{
    return StartWorkerThread(g_nComminuteState, ComminuteStartedProc, hWnd);
}

CString GetComminuteFailure()
{
    return g_failure.Get();
}
