// Recovery chips from the command line: verify by their digests, repair, and the mending of a
// set before a merge.

#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSetCheck.h"
#include "chips/HeaderChip.h"
#include "chips/RecoverySet.h"
#include "framework/core/InterruptSignal.h"

namespace {
// The chip base of a set named by any of its files, a recovery chip NAME.Rnn included.
BOOL RecoveryBaseOfChosen(const CString& strChosen, CString& strBase)
{
    if (SetBaseOfChosen(strChosen, strBase)) return TRUE;
    const int nDot = strChosen.ReverseFind(u'.');
    // Refuses a name without a dot, a dot that belongs to a folder, and an empty NAME. In
    // "/x/.R01" the slash is at 2 and the dot at 3, so 3 <= 3 fails it; in "/x/a.R01" the dot is
    // at 4 and passes.
    if (nDot <= strChosen.ReverseFind(u'/') + 1) return FALSE;
    const CString strExtension = strChosen.Mid(nDot);
    // Each possible extension is made by RecoveryChipPath from an empty base, so the numbering of
    // recovery chips is not spelled out a second time here.
    for (UINT r = 1; r <= MAX_RECOVERY_TOTAL; ++r)
        if (RecoveryChipPath(CString(), INT(r)) == strExtension) {
            strBase = strChosen.Left(nDot);
            return TRUE;
        }
    return FALSE;
}

BOOL StopAsked()
{
    // The scan and the repair take this as their stop callback. Their callers ask
    // AfxInterruptArrived again afterwards to tell a cancelled run from a failed one.
    return AfxInterruptArrived();
}

// Says every bad chip of a scan, one line each.
void SayProblems(const RECOVERYSCAN& scan)
{
    for (const CHIPHEALTH& chip : scan.vecData)
        if (chip.health != ChipHealth::good) SayResult(chip.strWhy);
    for (const CHIPHEALTH& chip : scan.vecRecovery)
        if (chip.health != ChipHealth::good) SayResult(chip.strWhy);
    // The header chip is in neither list; its state is a flag and a text of its own, so it needs
    // this separate step.
    if (!scan.bHeaderChipGood) SayResult(scan.strHeaderWhy);
}

// "2 chips damaged, 3 recovery chips: repairable"
CString Summary(const CString& strBase, const RECOVERYSCAN& scan)
{
    CString strText;
    // With 2 bad data chips and 3 good recovery chips out of 4, set "a" reads "a: 2 chips missing
    // or damaged, 3 recovery chips good of 4: repairable".
    strText.Format(u"%s: %u chips missing or damaged, %u recovery chips good of %u: %s", strBase, scan.CountBadData(),
                   scan.CountGoodRecovery(), UINT(scan.vecRecovery.size()),
                   scan.IsRepairable() ? u"repairable" : u"not repairable");
    return strText;
}

// Rebuilds what scan found bad and says what was written. An exit status.
int Repair(const CString& strBase, const RECOVERYSCAN& scan)
{
    const REPAIRRESULT result = RepairRecoverySet(strBase, scan, StopAsked);
    // Said before the outcome is looked at, so chips that the repair itself found bad are named
    // even when it then refuses or fails.
    for (const CString& strBad : result.vecFoundBad) SayResult(strBad);
    if (result.bRefused) {
        // The counts come from result.scan, the repair's own view, and not from the scan passed
        // in, which may know of fewer bad chips.
        SayError(Summary(strBase, result.scan));
        return EXIT_REFUSED;
    }
    if (!result.bDone) {
        SayError(DescribeWorkerFailure(result.failure));
        // The interrupt flag alone decides the status here: once a signal has arrived, a run that
        // did not finish counts as cancelled, whatever failure it reports.
        return AfxInterruptArrived() ? EXIT_CANCELED : EXIT_IO_FAILED;
    }
    if (result.vecRebuilt.empty()) SayResult(strBase + u": the set is whole; nothing to repair.");
    for (const CString& strRebuilt : result.vecRebuilt) SayResult(u"rebuilt " + strRebuilt);
    for (const CString& strKept : result.vecKept) SayResult(u"kept the damaged file as " + strKept);
    return EXIT_FINISHED;
}

// The scan of a set that has recovery chips; EXIT_FINISHED with scan filled, or a status said.
int Scan(const CString& strBase, RECOVERYSCAN& scan, RecoveryScanDepth depth = RecoveryScanDepth::digests)
{
    scan = ScanRecoverySet(strBase, StopAsked, depth);
    // Asked before the verdict, because a scan that was stopped early says nothing reliable about
    // the set.
    if (AfxInterruptArrived()) {
        SayError(u"The check is canceled!");
        return EXIT_CANCELED;
    }
    // A set without usable recovery chips and a mix of two sets both end here as refusals, with
    // the scan's own reason.
    if (scan.verdict != RecoveryScanVerdict::ok) {
        SayError(DescribeWorkerFailure(scan.why));
        return EXIT_REFUSED;
    }
    return EXIT_FINISHED;
}
}

int VerifyByRecovery(const CString& strChosen, BOOL bJson)
{
    CString strBase;
    if (!RecoveryBaseOfChosen(strChosen, strBase) || !HasRecoveryChips(strBase)) return -1;
    // Calls ScanRecoverySet directly because Scan would turn two verdicts into EXIT_REFUSED that
    // verify treats otherwise: noRecovery falls back to the plain checks, and twoSets means the
    // set is not whole.
    RECOVERYSCAN scan = ScanRecoverySet(strBase, StopAsked);
    if (AfxInterruptArrived()) {
        SayError(u"The verification is canceled!");
        return EXIT_CANCELED;
    }
    // Nothing has been said up to here, so RunVerify can go on to the plain checks without a stray
    // line or a second JSON object.
    if (scan.verdict == RecoveryScanVerdict::noRecovery) return -1;
    VERIFYJSON json;
    json.strSet = strBase;
    json.nChips = UINT(scan.vecData.size());
    json.bChecked = TRUE;
    if (scan.verdict == RecoveryScanVerdict::twoSets) {
        if (!bJson) {
            SayResult(DescribeWorkerFailure(scan.why));
            SayResult(strBase + u": the set is not whole.");
            return EXIT_NOT_WHOLE;
        }
        // The problem is filed under the base, since it concerns the set and not one chip. Setting
        // nRepairable to 0 instead of leaving it at -1 keeps the "repairable" member in the
        // object.
        json.problems.emplace_back(strBase, DescribeWorkerFailure(scan.why));
        json.nRepairable = 0;
        SayJson(VerifyJson(json));
        return EXIT_NOT_WHOLE;
    }
    // Wholeness is asked first, so EXIT_REPAIRABLE is returned only when something is bad. The
    // JSON and the text branch both end with this status.
    const int nStatus = scan.IsWhole() ? EXIT_FINISHED : scan.IsRepairable() ? EXIT_REPAIRABLE : EXIT_NOT_WHOLE;
    if (bJson) {
        json.bWhole = scan.IsWhole();
        for (const CHIPHEALTH& chip : scan.vecData)
            if (chip.health != ChipHealth::good) json.problems.emplace_back(chip.strPath, chip.strWhy);
        for (const CHIPHEALTH& chip : scan.vecRecovery)
            if (chip.health != ChipHealth::good) json.problems.emplace_back(chip.strPath, chip.strWhy);
        // The scan holds only the reason for a bad header chip, so its path is worked out from the
        // base.
        if (!scan.bHeaderChipGood) json.problems.emplace_back(HeaderChipPath(strBase), scan.strHeaderWhy);
        json.nRepairable = scan.IsRepairable() ? 1 : 0;
        SayJson(VerifyJson(json));
        return nStatus;
    }
    if (scan.IsWhole()) {
        CString strText;
        strText.Format(u"%s: %u chips and %u recovery chips, whole; every digest matches.", strBase,
                       UINT(scan.vecData.size()), UINT(scan.vecRecovery.size()));
        SayResult(strText);
        return EXIT_FINISHED;
    }
    SayProblems(scan);
    SayResult(Summary(strBase, scan));
    return nStatus;
}

int RunRepair(const CLIOPTIONS& opt)
{
    CString strBase;
    if (!RecoveryBaseOfChosen(opt.strInput, strBase)) {
        SayError(opt.strInput + u" is not a chip (NAME.D01 to NAME.D100), a header chip (NAME.DQK) or a recovery chip (NAME.R01 ...).");
        return EXIT_REFUSED;
    }
    // The repair hashes what it reads, so the scan looks at headers and sizes only.
    RECOVERYSCAN scan;
    // A chip of the right size with wrong bytes passes this scan; it is named later through
    // vecFoundBad in Repair. EXIT_FINISHED is 0, so the condition holds only for a status that
    // ends the command.
    if (int nStatus = Scan(strBase, scan, RecoveryScanDepth::sizes)) return nStatus;
    SayProblems(scan);
    // A set in which this scan finds nothing bad has to pass this test too, because it is Repair
    // that hashes it and says that there is nothing to repair.
    if (!scan.IsRepairable()) {
        SayError(Summary(strBase, scan));
        return EXIT_REFUSED;
    }
    return Repair(strBase, scan);
}

int MendBeforeMerge(const CString& strChosen)
{
    CString strBase;
    // A choice that is not recognised is not reported here; RunMerge goes on to NameSet, which
    // says what is wrong with it.
    if (!RecoveryBaseOfChosen(strChosen, strBase) || !HasRecoveryChips(strBase)) return EXIT_FINISHED;
    // A set that the merge's own check finds whole is joined as it is.
    const HEADERCHIP header = ReadHeaderChip(HeaderChipPath(strBase));
    // The header's count is used only after its verdict is ok, since CheckChipSet needs a valid
    // number of chips.
    if (header.verdict == HeaderVerdict::ok && CheckChipSet(strBase, header.nTotal).verdict == ChipSetVerdict::ok)
        return EXIT_FINISHED;
    RECOVERYSCAN scan;
    if (int nStatus = Scan(strBase, scan)) return nStatus;
    // The merge's check failed but the digests find nothing to rebuild, so RunMerge goes on and
    // its own check gives the reason.
    if (scan.IsWhole()) return EXIT_FINISHED;
    SayProblems(scan);
    if (!scan.IsRepairable()) {
        SayError(Summary(strBase, scan) + u"; nothing was joined.");
        return EXIT_REFUSED;
    }
    SayResult(strBase + u": rebuilding from the recovery chips before joining.");
    // Zero lets RunMerge carry on with the rebuilt set; another status ends the merge before it
    // touches the target.
    return Repair(strBase, scan);
}
