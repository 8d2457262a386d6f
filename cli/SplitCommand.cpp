#include "chips/CChipSetHasher.h"
#include "cli/ChecksumFile.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessRun.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/OwnList.h"
#include "chips/ReadableFile.h"
#include "chips/RecoveryWriter.h"
#include "chips/WorkerInputs.h"
#include "framework/core/FileStatus.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"
#include "res/Resource.h"

#include <cstdio>

namespace {
// TRUE when NAME.sha256 in strFolder is missing or this program's list of set NAME.
BOOL ListNameIsFree(const CString& strFolder, const CString& strName)
{
    CFolder folder;
    if (!folder.Open(strFolder)) return TRUE;
    return folder.GetEntryKind(ChecksumListName(strName)) == EntryKind::missing || IsOwnChecksumList(folder, strName);
}

// The smallest whole number of MiB whose chips cut nFileSize bytes into at most nParts chips.
ULONGLONG ChipSizeForParts(ULONGLONG nFileSize, UINT nParts)
{
    const ULONGLONG nPerChip = nFileSize / nParts + (nFileSize % nParts ? 1 : 0);
    const ULONGLONG nMiB = nPerChip / UNIT_FACTOR_MBYTES + (nPerChip % UNIT_FACTOR_MBYTES ? 1 : 0);
    return nMiB ? nMiB : 1;
}
}

int RunSplit(const CLIOPTIONS& opt)
{
    const CString& strSource = opt.strInput;
    const CString& strFolder = opt.strFolder;

    // Only a regular file is measured and read; a FIFO or device would block or never end.
    const READABLEFILE source = CheckReadableFile(strSource);
    if (source.verdict == FileVerdict::notRegular) {
        SayError(strSource + u" is not a regular file.");
        return EXIT_REFUSED;
    }
    if (source.verdict == FileVerdict::fileError) {
        SayError(source.error.Describe());
        return EXIT_OPEN_FAILED;
    }
    if (AfxGetFileKind(strFolder) != AFX_FILE_DIRECTORY) {
        SayError(strFolder + u" is not a folder.");
        return EXIT_OPEN_FAILED;
    }
    const ULONGLONG nFileSize = source.nSize;
    const CString& strName = source.strFileName;

    const ULONGLONG nSizeMiB = opt.nParts ? ChipSizeForParts(nFileSize, opt.nParts) : opt.nChipSize;
    if (nSizeMiB > MAX_CHIP_SIZE) {
        SayError(LoadText(IDP_INVALID_CHIP_SIZE));
        return EXIT_REFUSED;
    }
    const SPLITPLAN plan = PlanSplit(nFileSize, UINT(nSizeMiB));
    if (plan.verdict == ChipCountVerdict::tooSmall) {
        SayError(LoadText(IDP_SOURCE_SMALLER_THAN_CHIP));
        return EXIT_REFUSED;
    }
    if (plan.verdict == ChipCountVerdict::tooMany) {
        SayError(LoadText(IDP_TOO_MANY_CHIPS));
        return EXIT_REFUSED;
    }
    // No worker runs in this process yet, so its inputs are free to fill.
    switch (SetComminuteInputs(strSource, strFolder, plan)) {
    case InputsFit::ok:
        break;
    case InputsFit::sourceTooLong:
        SayError(LoadText(IDP_PATH_TOO_LONG, strSource));
        return EXIT_REFUSED;
    case InputsFit::nameTooLong:
        SayError(u"The names of the set of " + strName + u" would be longer than the file system of " + strFolder +
                 u" allows; rename the file first.");
        return EXIT_REFUSED;
    default:
        SayError(LoadText(IDP_PATH_TOO_LONG, strFolder));
        return EXIT_REFUSED;
    }

    const CString strBase = PathInFolder(strFolder, strName);
    CString strPlan;
    strPlan.Format(u"%s: %u chips of %u MiB", strName, plan.nChipTotal, UINT(nSizeMiB));
    if (opt.nRecovery) strPlan.AppendFormat(u", %u recovery chips", opt.nRecovery);
    SayResult(strPlan);

    // A list of this program's for an earlier set is the worker's to remove; any other file of
    // that name is the user's, and a new list may not take its place.
    const CString strChecksums = ChecksumPathOf(strBase);
    if (opt.bChecksum && !ListNameIsFree(strFolder, strName)) {
        SayError(strChecksums + u" is not a checksum list of this program's, so it is left as it is and no list is "
                                u"written; move it away or split without --checksum.");
        return EXIT_REFUSED;
    }

    // The chips' bytes are hashed from the source, behind the copy: a chip gets its name only
    // once it is complete, and under that name an earlier set's chip may still lie until then.
    std::vector<HASHPIECE> vecPieces;
    for (UINT i = 1; i <= plan.nChipTotal; ++i) {
        const ULONGLONG nOffset = (i - 1) * plan.nChipSize;
        vecPieces.push_back({strSource, nOffset, i < plan.nChipTotal ? plan.nChipSize : nFileSize - nOffset});
    }
    CChipSetHasher hasher(vecPieces);
    if (opt.bChecksum && !hasher.Start()) {
        SayError(LoadText(IDP_WORKER_NOT_STARTED));
        return EXIT_IO_FAILED;
    }

    // Recovery chips of an earlier set of NAME would describe chips that are no longer there.
    if (!opt.nRecovery)
        for (UINT r = 1; r <= MAX_RECOVERY_TOTAL; ++r) {
            const CString strOld = RecoveryChipPath(strBase, INT(r));
            if (AfxGetFileKind(strOld) == AFX_FILE_REGULAR) std::remove(strOld.ToUtf8().c_str());
        }
    CRecoveryWriter recovery(opt.nRecovery);
    g_pComminuteRecovery = opt.nRecovery ? &recovery : nullptr;

    HEADLESSRUN run{g_comminuteWorker, nullptr};
    if (opt.bChecksum)
        run.onProgress = [&hasher](UINT nBlocks) { hasher.SetWritten(ULONGLONG(nBlocks) * BLOCK_SIZE); };
    CProgressMeter meter(plan.nBlockTotal, plan.nChipTotal, plan.nBlocksPerChip, AfxIsTerminal(STDERR_STREAM));
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pComminuteRecovery = nullptr;

    if (nResult != TR_FINISHED) hasher.Stop();
    switch (nResult) {
    case TR_FINISHED:
        break;
    case TR_CANCELED:
        SayError(LoadText(IDP_COMMINUTE_CANCELED));
        return EXIT_CANCELED;
    case TR_OPEN_FAILED: {
        // The worker keeps no reason; asking the file again gives one.
        const READABLEFILE again = CheckReadableFile(strSource);
        SayError(LoadText(IDP_OPEN_SOURCE_FAILED) + u" " +
                 (again.verdict == FileVerdict::fileError ? again.error.Describe() : strSource));
        return EXIT_OPEN_FAILED;
    }
    case RUN_NOT_STARTED:
        SayError(LoadText(IDP_WORKER_NOT_STARTED));
        return EXIT_IO_FAILED;
    default:
        SayError(LoadText(IDP_COMMINUTE_IO_FAILED, g_comminuteWorker.failure.Get()));
        return EXIT_IO_FAILED;
    }

    if (opt.bChecksum) {
        hasher.SetWritten(nFileSize);
        CHIPDIGESTS digests;
        CString strFailure;
        AfxStoreOnInterrupt(nullptr, 0);
        if (!hasher.Wait(digests, strFailure)) {
            // The set itself is complete; only its list is left unwritten.
            if (AfxInterruptArrived()) {
                SayError(u"checksum list " + strChecksums + u" not written: cancelled");
                return EXIT_CANCELED;
            }
            SayError(strFailure);
            return EXIT_IO_FAILED;
        }
        CHECKSUMLIST list;
        for (size_t i = 0; i < vecPieces.size(); ++i)
            list.emplace_back(ChipPath(strName, INT(i + 1)).ToUtf8(), digests.chips[i]);
        list.emplace_back(strName.ToUtf8(), digests.whole);
        if (!ListNameIsFree(strFolder, strName)) {
            SayError(strChecksums + u" appeared during the run and is not this program's; no list is written.");
            return EXIT_IO_FAILED;
        }
        if (!WriteChecksumFile(strChecksums, list, source.nMode & 0666, strFailure)) {
            SayError(strFailure);
            return EXIT_IO_FAILED;
        }
    }
    SayResult(LoadText(IDP_COMMINUTE_FINISHED));
    return EXIT_FINISHED;
}
