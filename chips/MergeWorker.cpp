#include "chips/MergeWorker.h"

#include "chips/ChipNaming.h"
#include "chips/NumberedSet.h"
#include "chips/PathBuffer.h"
#include "res/Resource.h"

std::atomic<int32_t> g_nMergeState{TS_IDLE};
WCHAR g_szMergeTarget[AFX_MAX_PATH];
WCHAR g_szMergeChipBase[AFX_MAX_PATH];
UINT g_nMergeChipTotal;
int g_nMergePieceDigits = 0;
BOOL g_bMergeMayReplace = TRUE;
CMergeCheck* g_pMergeCheck = nullptr;

namespace {
BOOL ChipChanged(CWorkerRun& run, const CFile& fileChip)
{
    return run.Fail(IDP_CHIP_CHANGED, {fileChip.GetFilePath()});
}

// Appends the open chip to the output. A chip that ends at another size than it had when it was
// opened, or whose file was written to or replaced meanwhile, changed during the run. FALSE when
// that, a read or a write failed; a stop is not a failure.
BOOL AppendChip(CWorkerRun& run, CFile& fileChip, CFile& fileOutput)
{
    FILEIDENTITY opened;
    if (!fileChip.GetIdentity(opened)) return ChipChanged(run, fileChip);
    ULONGLONG nBytes = 0;
    const CopyEnd end = CopyBlocks(run, fileChip, fileOutput, COPY_TO_END, nBytes);
    if (end == CopyEnd::failed) return FALSE;
    FILEIDENTITY now;
    if (end == CopyEnd::endOfFile && (nBytes != opened.nSize || !fileChip.GetIdentity(now) || !now.IsUnchanged(opened)))
        return ChipChanged(run, fileChip);
    return TRUE;
}

// The permission bits of chip 1, which the joined file takes; private when it cannot be told.
UINT ModeOfFirstChip(const CString& strBase)
{
    CFolder folder;
    const CString strChip = MergePiecePath(strBase, 1);
    const int nSlash = strChip.ReverseFind(u'/');
    FILEIDENTITY chip;
    if (!folder.OpenFolderOf(strChip) ||
        folder.GetEntryKind(strChip.Mid(nSlash + 1), &chip) != EntryKind::regular)
        return 0600;
    return chip.nMode & 0666;
}

// Appends every chip in order. TRUE with nResult when the loop ran to an end of its own (finished,
// cancelled or a chip that would not open); FALSE when a read or write failed.
BOOL AppendChips(CWorkerRun& run, const CString& strBase, CFile& fileOutput, UINT& nResult)
{
    nResult = TR_FINISHED;
    CFile fileChip;
    CFileException e;
    for (UINT i = 1; i < g_nMergeChipTotal + 1; ++i) {
        if (!fileChip.Open(MergePiecePath(strBase, i), CFile::modeRead | CFile::modeNoFollow, &e))
            run.SetState(TS_OPEN_FAILED);
        if (run.IsRunning() && !AppendChip(run, fileChip, fileOutput)) return FALSE;
        if (run.GetState() == TS_OPEN_FAILED) {
            nResult = TR_OPEN_FAILED;
            return TRUE;
        }
        FILEIDENTITY copied;
        if (g_pMergeCheck && run.IsRunning() && fileChip.GetIdentity(copied)) g_pMergeCheck->ChipCopied(i, copied);
        fileChip.Close();
        if (run.GetState() == TS_CANCEL) {
            nResult = TR_CANCELED;
            return TRUE;
        }
    }
    return TRUE;
}

// A whole output: flushed, passed by the check when there is one, and named. A failure after the
// name was given says that the target is the new file and what did not finish.
UINT NameOutput(CWorkerRun& run, CFolder& folder, CFile& fileOutput)
{
    CFileException e;
    if (!fileOutput.Flush(&e)) {
        run.Fail(e, FileAction::write);
        return TR_IO_FAILED;
    }
    if (g_pMergeCheck) {
        WORKERFAILURE why;
        const MergeVerdict verdict = g_pMergeCheck->Approve(run, why);
        if (verdict == MergeVerdict::stopped) return TR_CANCELED;
        if (verdict == MergeVerdict::refused) {
            run.Fail(why);
            return TR_IO_FAILED;
        }
    }
    if (!fileOutput.Commit(g_bMergeMayReplace, &e)) {
        run.Fail(e, FileAction::rename);
        return TR_IO_FAILED;
    }
    const CString strTarget = fileOutput.GetFilePath();
    if (!fileOutput.Close(&e) || !folder.Flush(&e)) {
        run.GetFailureNote().SetOutputComplete(
            WORKERFAILURE::MessageFor(IDP_OUTPUT_NAME_NOT_DURABLE, {strTarget}, e, FileAction::write));
        return TR_IO_FAILED;
    }
    return TR_FINISHED;
}

// One merge, from the copy of the inputs to the result code; every file is closed on return.
// The state is read afresh at every test, since the dialog may store TS_CANCEL at any time.
UINT Merge(CWorkerRun& run)
{
    const CString strTarget = PathFromBuffer(g_szMergeTarget);
    const CString strBase = PathFromBuffer(g_szMergeChipBase);
    const int nSlash = strTarget.ReverseFind(u'/');
    const CString strName = strTarget.Mid(nSlash + 1);

    if (!run.HasBuffer()) {
        run.Fail(IDP_NO_COPY_BUFFER);
        return TR_IO_FAILED;
    }
    // No set has no chips; merging none would only empty the target.
    if (g_nMergeChipTotal == 0) {
        run.Fail(IDP_NO_CHIPS_TO_MERGE, {strTarget});
        return TR_IO_FAILED;
    }
    // The folder is held for the whole run and the set's name claimed in it, so a second writer
    // of the same name is refused and a folder swapped meanwhile redirects nothing.
    CFolder folder;
    CFileException e;
    if (!folder.OpenFolderOf(strTarget, &e)) {
        run.Fail(e, FileAction::open);
        return TR_IO_FAILED;
    }
    // Claiming the name creates the set's lock in the folder.
    if (!folder.Claim(strName, &e)) {
        run.Fail(e, FileAction::create);
        return TR_IO_FAILED;
    }
    if (!g_bMergeMayReplace && folder.GetEntryKind(strName) != EntryKind::missing) {
        run.Fail(CFileException(CFileException::alreadyExists, 0, strTarget), FileAction::create);
        return TR_IO_FAILED;
    }
    // The output is a new file that takes the target's name only when it is whole, so a run
    // that does not finish leaves the file that had the name as it was.
    CFile fileOutput;
    if (!fileOutput.CreateIn(folder, strName, ModeOfFirstChip(strBase), TRUE, &e)) {
        run.Fail(e, FileAction::create);
        return TR_IO_FAILED;
    }

    UINT nResult = TR_FINISHED;
    const BOOL bAppended = AppendChips(run, strBase, fileOutput, nResult);
    if (bAppended && nResult == TR_FINISHED) nResult = NameOutput(run, folder, fileOutput);
    else if (!bAppended) nResult = TR_IO_FAILED;

    // What an unfinished run joined is kept under a name no one uses, never at a taken one.
    if (fileOutput.IsOpen() && fileOutput.IsNew()) {
        CString strKept;
        if (fileOutput.KeepUnderFreeName(MergePartialName(strName), strKept, &e)) run.GetFailureNote().SetPartialPath(strKept);
    }
    fileOutput.Abort();
    return nResult;
}
}

void CMergeCheck::ChipCopied(UINT nChip, const FILEIDENTITY& copied)
{
    if (nChip == 0) return;
    if (nChip > m_vecCopied.size()) {
        m_vecCopied.resize(nChip);
        m_vecCopiedKnown.resize(nChip, FALSE);
    }
    m_vecCopied[nChip - 1] = copied;
    m_vecCopiedKnown[nChip - 1] = TRUE;
}

BOOL CMergeCheck::CopiedFrom(UINT nChip, const FILEIDENTITY& read) const
{
    return nChip > 0 && nChip <= m_vecCopied.size() && m_vecCopiedKnown[nChip - 1] && read.IsUnchanged(m_vecCopied[nChip - 1]);
}

CString MergePiecePath(const CString& strBase, UINT nIndex)
{
    return g_nMergePieceDigits ? NumberedPiecePath(strBase, nIndex, g_nMergePieceDigits) : ChipPath(strBase, INT(nIndex));
}

CString MergePartialName(const CString& strName)
{
    return strName + u".part";
}

WORKERKIND g_mergeWorker(g_nMergeState, WM_MERGE_PROGRESS, WM_MERGE_DONE, MergeThreadProc, Merge);

UINT MergeThreadProc(LPVOID pParam)
{
    return RunWorkerThread(g_mergeWorker, pParam);
}
