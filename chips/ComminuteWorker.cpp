#include "chips/ComminuteWorker.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/OwnList.h"
#include "chips/OwnRecoveryChips.h"
#include "chips/PathBuffer.h"
#include "chips/RecoveryWriter.h"
#include "framework/core/CFileFlusher.h"
#include "framework/core/FileAt.h"
#include "res/Resource.h"

#include <memory>
#include <vector>

std::atomic<int32_t> g_nComminuteState{TS_IDLE};
WCHAR g_szComminuteSource[AFX_MAX_PATH];
WCHAR g_szComminuteFolder[AFX_MAX_PATH];
UINT g_nChipTotal;
UINT g_nBlocksPerChip;
ULONGLONG g_nComminuteSourceSize;
BOOL g_bComminuteMayReplace = TRUE;

namespace {
BOOL SourceChanged(CWorkerRun& run, const CString& strSource)
{
    return run.Fail(IDP_SOURCE_CHANGED, {strSource});
}

// What a run writes into: the destination folder held open with NAME claimed in it, the source's
// permission bits for every new file, and each chip as it was when it got its name. Complete chips
// wait in vecPending, in order, until the flusher has them on the disk; only then are they named.
struct SPLITOUTPUT {
    CFolder folder;
    CString strName;
    UINT nMode = 0600;
    std::vector<FILEIDENTITY> vecChips;
    CFileFlusher flusher;
    std::vector<std::unique_ptr<CFile>> vecPending;
    size_t nHanded = 0;  // chips given to the flusher so far
};

// Gives fileChip, the next chip in order, its name and closes it. FALSE when that failed.
BOOL NameChip(CWorkerRun& run, SPLITOUTPUT& out, CFile& fileChip, BOOL bReport)
{
    CFileException e;
    if (!fileChip.Commit(TRUE, &e)) {
        fileChip.Abort();
        return bReport ? run.Fail(e, FileAction::rename) : FALSE;
    }
    FILEIDENTITY chip;
    fileChip.GetIdentity(chip);
    out.vecChips.push_back(chip);
    return fileChip.Close(&e) || run.Fail(e, FileAction::write);
}

// Names the pending chips the flusher has on the disk; with bAll every pending chip, flushed or
// not, since a run that stops keeps every chip it made as it is. A flush or a naming that failed
// ends the run: the chip it failed on is named as it is (if it can be), the chips after it never
// get a name. FALSE when a flush or a naming failed.
BOOL NamePending(CWorkerRun& run, SPLITOUTPUT& out, BOOL bAll)
{
    CFileException e;
    const BOOL bSound = out.flusher.IsSound(&e);
    const size_t nFirst = out.nHanded - out.vecPending.size();
    const size_t nDurable = out.flusher.GetDurable();
    BOOL bOk = TRUE;
    size_t k = 0;
    for (; k < out.vecPending.size(); ++k) {
        const size_t nChip = nFirst + k;
        if (nChip >= nDurable && bSound && !bAll) break;
        if ((nChip > nDurable && !bSound) || !bOk) {
            out.vecPending[k]->Abort();
            continue;
        }
        bOk = NameChip(run, out, *out.vecPending[k], TRUE);
    }
    out.vecPending.erase(out.vecPending.begin(), out.vecPending.begin() + long(k));
    if (!bSound) return run.Fail(e, FileAction::write);
    return bOk;
}

// Before any file is written: the source still has the size the plan was made for, the plan
// makes a whole set of it, the folder is held and NAME claimed in it, and an older header chip
// of NAME, an older list of this program's for NAME and, without recovery chips to write, an
// older set's recovery chips of this program's are gone, so that a run that does not
// finish leaves nothing that vouches for chips it did not count.
BOOL PrepareSplit(CWorkerRun& run, const CFile& fileSource, const CString& strFolder, SPLITOUTPUT& out)
{
    if (!run.HasBuffer()) return run.Fail(IDP_NO_COPY_BUFFER);
    const CString strSource = fileSource.GetFilePath();
    FILEIDENTITY source;
    if (!fileSource.GetIdentity(source) || source.nSize != g_nComminuteSourceSize) return SourceChanged(run, strSource);
    out.nMode = source.nMode & 0666;
    const CHIPCOUNT count = CountChips(g_nComminuteSourceSize, ULONGLONG(g_nBlocksPerChip) * BLOCK_SIZE);
    if (count.verdict != ChipCountVerdict::ok || count.nChips != g_nChipTotal)
        return run.Fail(IDP_PLAN_DOES_NOT_FIT, {strSource});
    CFileException e;
    out.strName = fileSource.GetFileName();
    if (!out.folder.Open(strFolder, &e)) return run.Fail(e, FileAction::open);
    // Claiming the name creates the set's lock in the folder.
    if (!out.folder.Claim(out.strName, &e)) return run.Fail(e, FileAction::create);
    if (!g_bComminuteMayReplace) {
        if (const CString strTaken = FindSetEntry(PathInFolder(strFolder, out.strName)); !strTaken.IsEmpty())
            return run.Fail(CFileException(CFileException::alreadyExists, 0, strTaken), FileAction::create);
    }
    if (!out.folder.Remove(HeaderChipPath(out.strName), &e)) return run.Fail(e, FileAction::remove);
    if (IsOwnChecksumList(out.folder, out.strName) && !out.folder.Remove(ChecksumListName(out.strName), &e))
        return run.Fail(e, FileAction::remove);
    // Recovery chips of an earlier set would describe chips that are no longer there.
    if (!g_pComminuteRecovery && !RemoveOwnRecoveryChips(out.folder, out.strName, 1, &e))
        return run.Fail(e, FileAction::remove);
    return TRUE;
}

// Creates chip nIndex and copies up to g_nBlocksPerChip blocks of fileSource into it; nCopied
// grows by the bytes copied and end tells how the copy ended. A complete chip reaches the disk
// before it gets its name: it goes to the flusher and waits among the pending chips, but the last
// one (or every one, with no flusher) is flushed here, since nothing copies meanwhile. A stopped or
// failed one is named as it is, after the pending ones. FALSE when a create, read, write, flush,
// naming or close failed.
BOOL CopyChip(CWorkerRun& run, CFile& fileSource, SPLITOUTPUT& out, INT nIndex, ULONGLONG& nCopied, CopyEnd& end)
{
    auto pChip = std::make_unique<CFile>();
    CFile& fileChip = *pChip;
    CFileException e;
    if (!fileChip.CreateIn(out.folder, ChipPath(out.strName, nIndex), out.nMode, FALSE, &e)) return run.Fail(e, FileAction::create);
    end = CopyBlocks(run, fileSource, fileChip, g_nBlocksPerChip, nCopied);
    const BOOL bCopied = end != CopyEnd::failed;
    const BOOL bComplete = bCopied && end != CopyEnd::stopped;
    if (bComplete && out.flusher.IsStarted() && UINT(nIndex) < g_nChipTotal) {
        if (!out.flusher.Add(fileChip.m_hFile, fileChip.GetFilePath(), &e)) {
            NamePending(run, out, TRUE);
            fileChip.Close();
            return run.Fail(e, FileAction::write);
        }
        out.vecPending.push_back(std::move(pChip));
        ++out.nHanded;
        return TRUE;
    }
    const BOOL bFlushed = !bComplete || fileChip.Flush(&e);
    // The chips before this one are named first, on the disk unless the run has stopped.
    if (bComplete) out.flusher.WaitAll([&run] { return !run.IsRunning(); });
    if (!NamePending(run, out, TRUE)) {
        fileChip.Abort();
        return FALSE;
    }
    if (!bFlushed) {
        fileChip.Close();
        return run.Fail(e, FileAction::write);
    }
    return NameChip(run, out, fileChip, bCopied) && bCopied;
}

// The whole set at once, stripe by stripe, for a split that writes recovery chips: every data
// chip is created first, then named as CopyChip names it.
BOOL CopyStriped(CWorkerRun& run, CRecoveryWriter& recovery, CFile& fileSource, SPLITOUTPUT& out, ULONGLONG& nCopied,
                 CopyEnd& end)
{
    std::vector<std::unique_ptr<CFile>> vecChips;
    CFileException e;
    for (UINT i = 1; i <= g_nChipTotal; ++i) {
        vecChips.push_back(std::make_unique<CFile>());
        if (!vecChips.back()->CreateIn(out.folder, ChipPath(out.strName, INT(i)), out.nMode, FALSE, &e))
            return run.Fail(e, FileAction::create);
    }
    BOOL bOk = recovery.CopySet(run, fileSource, vecChips, out.folder, out.strName, out.nMode,
                                ULONGLONG(g_nBlocksPerChip) * BLOCK_SIZE, g_nComminuteSourceSize, nCopied, end);
    for (std::unique_ptr<CFile>& pChip : vecChips) {
        if (bOk && end != CopyEnd::stopped && !pChip->Flush(&e)) bOk = run.Fail(e, FileAction::write);
        if (!pChip->Commit(TRUE, &e)) {
            pChip->Abort();
            if (bOk) bOk = run.Fail(e, FileAction::rename);
            continue;
        }
        FILEIDENTITY chip;
        pChip->GetIdentity(chip);
        out.vecChips.push_back(chip);
        if (!pChip->Close(&e) && bOk) bOk = run.Fail(e, FileAction::write);
    }
    return bOk;
}

// After the last chip: every byte measured was copied, the source has no more, and it is the
// very file that was opened, neither written to nor replaced meanwhile.
BOOL CheckSourceEnded(CWorkerRun& run, CFile& fileSource, const FILEIDENTITY& opened, ULONGLONG nCopied)
{
    CFileException e;
    const UINT nMore = fileSource.Read(run.GetBuffer(), 1, &e);
    if (nMore == CFile::readFailed) return run.Fail(e, FileAction::read);
    FILEIDENTITY now;
    if (nMore != 0 || nCopied != g_nComminuteSourceSize || !fileSource.GetIdentity(now) || !now.IsUnchanged(opened))
        return SourceChanged(run, fileSource.GetFilePath());
    return TRUE;
}

// Every chip's name still leads to the file this run wrote there: no other run or program put
// another file at one of them meanwhile.
BOOL CheckChipsAreOurs(CWorkerRun& run, const SPLITOUTPUT& out)
{
    for (size_t i = 0; i < out.vecChips.size(); ++i) {
        const CString strChip = ChipPath(out.strName, INT(i + 1));
        FILEIDENTITY now;
        if (out.folder.GetEntryKind(strChip, &now) != EntryKind::regular || !now.IsSameFile(out.vecChips[i]))
            return run.Fail(IDP_CHIP_REPLACED, {out.folder.PathOf(strChip)});
    }
    return TRUE;
}

// The chips' names reach the disk, then the header chip and its name, before the run reports;
// one that failed on the way is taken away again, since it would vouch for a set that was not
// reported whole.
BOOL WriteHeaderChip(CWorkerRun& run, SPLITOUTPUT& out, UINT nChips)
{
    BYTE bytes[HEADER_CHIP_SIZE];
    EncodeChipCount(nChips, bytes);
    const CString strHeader = HeaderChipPath(out.strName);
    CFile fileHeader;
    CFileException e;
    if (!out.folder.Flush(&e)) return run.Fail(e, FileAction::write);
    if (!fileHeader.CreateIn(out.folder, strHeader, out.nMode, FALSE, &e)) return run.Fail(e, FileAction::create);
    if (!fileHeader.Write(bytes, HEADER_CHIP_SIZE, &e) || !fileHeader.Flush(&e)) {
        fileHeader.Abort();
        return run.Fail(e, FileAction::write);
    }
    if (fileHeader.Close(&e) && out.folder.Flush(&e)) return TRUE;
    out.folder.Remove(strHeader);
    return run.Fail(e, FileAction::write);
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
    SPLITOUTPUT out;
    if (run.IsRunning()) {
        FILEIDENTITY opened;
        fileSource.GetIdentity(opened);
        bFailed = !PrepareSplit(run, fileSource, strFolder, out);
        // Without a thread of its own each chip is flushed in line.
        if (!bFailed) out.flusher.Start();
        ULONGLONG nCopied = 0;
        if (g_pComminuteRecovery && !bFailed) {
            CopyEnd end = CopyEnd::blockLimit;
            bFailed = !CopyStriped(run, *g_pComminuteRecovery, fileSource, out, nCopied, end);
            if (!bFailed && end == CopyEnd::endOfFile) bFailed = !SourceChanged(run, strSource);
        }
        for (UINT i = 1; !g_pComminuteRecovery && !bFailed && i <= g_nChipTotal && run.IsRunning(); ++i) {
            CopyEnd end = CopyEnd::blockLimit;
            bFailed = !NamePending(run, out, FALSE) || !CopyChip(run, fileSource, out, INT(i), nCopied, end);
            // The source ends only where it was measured to end.
            if (!bFailed && end == CopyEnd::endOfFile && nCopied != g_nComminuteSourceSize)
                bFailed = !SourceChanged(run, strSource);
        }
        // The striped copy reads at offsets and leaves the position where it was.
        if (!bFailed && run.IsRunning() && g_pComminuteRecovery && !AfxSeekFile(fileSource, nCopied, &e))
            bFailed = !run.Fail(e, FileAction::read);
        if (!bFailed && run.IsRunning()) bFailed = !CheckSourceEnded(run, fileSource, opened, nCopied);
        // Every chip on the disk and named before the header chip; a stop names them as they are.
        if (!bFailed && run.IsRunning()) out.flusher.WaitAll([&run] { return !run.IsRunning(); });
        if (!NamePending(run, out, TRUE)) bFailed = TRUE;
        out.flusher.Abandon();
    }
    fileSource.Close();

    // Recovery chips are named after the data chips and before the header chip.
    if (g_pComminuteRecovery) {
        if (!bFailed && run.IsRunning()) bFailed = !CheckChipsAreOurs(run, out) || !g_pComminuteRecovery->Finish(run);
        g_pComminuteRecovery->Abort();
    }

    if (!bFailed && run.IsRunning()) bFailed = !CheckChipsAreOurs(run, out) || !WriteHeaderChip(run, out, g_nChipTotal);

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
