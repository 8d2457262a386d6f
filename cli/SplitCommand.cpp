#include "chips/CChipSetHasher.h"
#include "cli/ChecksumFile.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessRun.h"
#include "cli/JoinKit.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/ComminuteWorker.h"
#include "chips/OwnList.h"
#include "chips/PathBuffer.h"
#include "chips/ReadableFile.h"
#include "chips/RecoveryWriter.h"
#include "chips/WorkerInputs.h"
#include "framework/core/FileStatus.h"
#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"

namespace {
// The smallest whole number of MiB whose chips cut nFileSize bytes into at most nParts chips.
ULONGLONG ChipSizeForParts(ULONGLONG nFileSize, UINT nParts)
{
    const ULONGLONG nPerChip = nFileSize / nParts + (nFileSize % nParts ? 1 : 0);
    const ULONGLONG nMiB = nPerChip / UNIT_FACTOR_MBYTES + (nPerChip % UNIT_FACTOR_MBYTES ? 1 : 0);
    return nMiB ? nMiB : 1;
}

CString Number(ULONGLONG n)
{
    return CString::FromUtf8(std::to_string(n));
}

// Why a plan cannot be split into a set that merges (2 to 100 chips), with the sizes that would.
CString PlanProblem(const CString& strSource, ULONGLONG nFileSize, ULONGLONG nSizeMiB, const SPLITPLAN& plan)
{
    const CString strWhat = QuoteName(strSource) + u" (" + Number(nFileSize) + u" bytes)";
    if (plan.verdict == ChipCountVerdict::tooMany)
        return strWhat + u" needs more than 100 chips of " + Number(nSizeMiB) + u" MiB; use --size " +
               Number(ChipSizeForParts(nFileSize, MAX_CHIP_TOTAL)) + u" or --parts 100";
    // Two chips need a chip size below the file's size.
    const ULONGLONG nLargest = nFileSize ? (nFileSize - 1) / UNIT_FACTOR_MBYTES : 0;
    if (nLargest == 0) return strWhat + u" is too small to split: two chips need more than 1 MiB";
    return strWhat + u" makes fewer than 2 chips of " + Number(nSizeMiB) +
           u" MiB, and a set of one chip does not merge; use --size " + Number(nLargest) + u" or less";
}
}

int CheckDestinationFolder(const CString& strFolder)
{
    // Its length first: a path beyond the system's limit cannot even be looked up.
    if (!PathFitsBuffer(strFolder)) {
        SayError(u"destination folder name too long for this system: " + QuoteName(strFolder));
        return EXIT_REFUSED;
    }
    switch (AfxGetFileKind(strFolder)) {
    case AFX_FILE_DIRECTORY: return EXIT_FINISHED;
    case AFX_FILE_MISSING: SayError(u"destination folder " + QuoteName(strFolder) + u" does not exist"); break;
    default: SayError(u"destination " + QuoteName(strFolder) + u" is not a folder"); break;
    }
    return EXIT_REFUSED;
}

int RunSplit(const CLIOPTIONS& opt)
{
    if (IsStandardStream(opt.strInput)) return SplitFromStream(opt);
    const CString& strSource = opt.strInput;
    const CString& strFolder = opt.strFolder;

    // Only a regular file is measured and read; a FIFO or device would block or never end.
    const READABLEFILE source = CheckReadableFile(strSource);
    if (source.verdict == FileVerdict::notRegular) {
        SayError(QuoteName(strSource) + u" is not a regular file");
        return EXIT_REFUSED;
    }
    if (source.verdict == FileVerdict::fileError) {
        SayError(u"cannot open " + DescribeFailure(source.error));
        return EXIT_OPEN_FAILED;
    }
    if (int nStatus = CheckDestinationFolder(strFolder)) return nStatus;
    const ULONGLONG nFileSize = source.nSize;
    const CString& strName = source.strFileName;

    const ULONGLONG nSizeMiB = opt.nParts ? ChipSizeForParts(nFileSize, opt.nParts) : opt.nChipSize;
    if (nSizeMiB > MAX_CHIP_SIZE) {
        SayError(u"chip size too large: at most " + Number(MAX_CHIP_SIZE) + u" MiB");
        return EXIT_REFUSED;
    }
    const SPLITPLAN plan = PlanSplit(nFileSize, UINT(nSizeMiB));
    // A set of one chip is refused too: no merge accepts its header chip.
    if (plan.verdict != ChipCountVerdict::ok || plan.nChipTotal < 2) {
        SayError(PlanProblem(strSource, nFileSize, nSizeMiB, plan));
        return EXIT_REFUSED;
    }
    // No worker runs in this process yet, so its inputs are free to fill.
    switch (SetComminuteInputs(strSource, strFolder, plan)) {
    case InputsFit::ok:
        break;
    case InputsFit::sourceTooLong:
        SayError(u"path too long for this system: " + QuoteName(strSource));
        return EXIT_REFUSED;
    case InputsFit::nameTooLong:
        SayError(u"the names of the set of " + QuoteName(strName) + u" would be longer than the file system of " +
                 QuoteName(strFolder) + u" allows; rename the file first");
        return EXIT_REFUSED;
    default:
        SayError(u"path too long for this system: " + QuoteName(strFolder));
        return EXIT_REFUSED;
    }

    const CString strBase = PathInFolder(strFolder, strName);

    // A list of this program's for an earlier set is the worker's to remove; any other file of
    // that name is the user's, and a new list may not take its place.
    const CString strChecksums = ChecksumPathOf(strBase);
    if (opt.bChecksum && !ChecksumListNameIsFree(strFolder, strName)) {
        SayError(QuoteName(strChecksums) + u" is not a checksum list of this program's, so it is left as it is and no "
                                           u"list is written; move it away or split without --checksum");
        return EXIT_REFUSED;
    }

    CString strPlan;
    strPlan.Format(u"%s: %u chips of %u MiB: %s to %s, then %s", QuoteName(strSource), plan.nChipTotal, UINT(nSizeMiB),
                   QuoteName(ChipPath(strBase, 1)), QuoteName(ChipPath(strBase, INT(plan.nChipTotal))),
                   QuoteName(HeaderChipPath(strBase)));
    if (opt.nRecovery) strPlan.AppendFormat(u", and %u recovery chips", opt.nRecovery);
    for (const CString& strKit : {JoinKitShellPath(strBase), JoinKitCmdPath(strBase)})
        if (opt.bJoinKit && !JoinKitNameIsFree(strKit)) {
            SayError(QuoteName(strKit) + u" is not a join kit of this program's, so it is left as it is; move it away or "
                                         u"split without --join-kit");
            return EXIT_REFUSED;
        }
    if (opt.bVerbose || opt.bDryRun) SayResult(strPlan);
    if (opt.bDryRun) return EXIT_FINISHED;

    // The chips' bytes are hashed from the source, behind the copy: a chip gets its name only
    // once it is complete, and under that name an earlier set's chip may still lie until then.
    std::vector<HASHPIECE> vecPieces;
    for (UINT i = 1; i <= plan.nChipTotal; ++i) {
        const ULONGLONG nOffset = (i - 1) * plan.nChipSize;
        vecPieces.push_back({strSource, nOffset, i < plan.nChipTotal ? plan.nChipSize : nFileSize - nOffset});
    }
    CChipSetHasher hasher(vecPieces);
    if (opt.bChecksum && !hasher.Start()) {
        SayError(u"cannot start the checksums: the system has no threads left for them");
        return EXIT_IO_FAILED;
    }

    CRecoveryWriter recovery(opt.nRecovery);
    g_pComminuteRecovery = opt.nRecovery ? &recovery : nullptr;

    HEADLESSRUN run{g_comminuteWorker, nullptr, opt.bChecksum};
    CProgressMeter meter(nFileSize, plan.nBlockTotal, plan.nChipTotal, plan.nChipSize, ProgressShown(opt));
    if (opt.bChecksum) {
        run.onProgress = [&hasher](UINT nBlocks) { hasher.SetWritten(ULONGLONG(nBlocks) * BLOCK_SIZE); };
        meter.FollowHashing([&hasher] { return hasher.GetHashed(); });
    }
    const UINT nResult = RunWorkerHeadless(run, meter);
    g_pComminuteRecovery = nullptr;

    if (nResult != TR_FINISHED) hasher.Stop();
    switch (nResult) {
    case TR_FINISHED:
        break;
    case TR_CANCELED:
        SayError(u"split cancelled: the set " + QuoteName(strBase) + u" is unfinished (no header chip)");
        return EXIT_CANCELED;
    case TR_OPEN_FAILED: {
        // The worker keeps no reason; asking the file again gives one.
        const READABLEFILE again = CheckReadableFile(strSource);
        SayError(u"cannot open " +
                 (again.verdict == FileVerdict::fileError ? DescribeFailure(again.error) : QuoteName(strSource)));
        return EXIT_OPEN_FAILED;
    }
    case RUN_NOT_STARTED:
        SayError(u"cannot start the copy: the system has no threads left for it");
        return EXIT_IO_FAILED;
    default:
        SayError(u"split failed: " + DescribeWorkerFailure(g_comminuteWorker.failure.Get()));
        return EXIT_IO_FAILED;
    }

    std::string wholeDigest;
    if (opt.bChecksum) {
        hasher.SetWritten(nFileSize);
        CHIPDIGESTS digests;
        WORKERFAILURE failure;
        AfxStoreOnInterrupt(nullptr, 0);
        if (!WaitForHasher(hasher, meter, digests, failure)) {
            // The set itself is complete; only its list is left unwritten.
            if (AfxInterruptArrived()) {
                SayError(u"checksum list " + QuoteName(strChecksums) + u" not written: cancelled");
                return EXIT_CANCELED;
            }
            SayError(DescribeWorkerFailure(failure));
            return EXIT_IO_FAILED;
        }
        const CHECKSUMLIST list = MakeSetChecksumList(strName, digests.chips, digests.whole);
        wholeDigest = digests.whole;
        if (!ChecksumListNameIsFree(strFolder, strName)) {
            SayError(QuoteName(strChecksums) + u" appeared during the run and is not this program's; no list is written");
            return EXIT_IO_FAILED;
        }
        CFileException e;
        if (!WriteChecksumFile(strChecksums, list, source.nMode & 0666, &e)) {
            SayError(u"cannot write " + DescribeFailure(e));
            return EXIT_IO_FAILED;
        }
    }
    if (opt.bJoinKit) {
        CString strFailure;
        if (!WriteJoinKit(strBase, plan.nChipTotal, nFileSize, wholeDigest, strFailure)) {
            SayError(strFailure);
            return EXIT_IO_FAILED;
        }
    }
    if (opt.bVerbose) SayResult(QuoteName(HeaderChipPath(strBase)) + u": the set is complete");
    return EXIT_FINISHED;
}
