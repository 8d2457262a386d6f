/*
 * Examines the files of a chip set on disk without changing them, in two ways. CheckChipSet stops
 * at the first chip that does not fit and, when all do, works out the sizes a merge needs.
 * ReferenceChip and ChipProblem go together instead: the first picks a chip to compare with, the
 * second judges a single chip against it, so one bad chip does not hide the others.
 */
#include "chips/ChipSetCheck.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/ReadableFile.h"
#include "framework/core/FileStatus.h"

#include "framework/core/FileStatus.h"

#include <vector>

BOOL IsReplaceableEntry(const CString& strPath)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    return kind == AFX_FILE_REGULAR || kind == AFX_FILE_SPECIAL;
}

CString FindSetEntry(const CString& strBase)
{
    if (const CString strHeader = HeaderChipPath(strBase); IsReplaceableEntry(strHeader)) return strHeader;
    // Tries the whole range of chip names, not a planned count, so leftovers of a larger set are
    // found too.
    for (UINT i = 1; i <= MAX_CHIP_TOTAL; ++i)
        if (const CString strChip = ChipPath(strBase, INT(i)); IsReplaceableEntry(strChip)) return strChip;
    return CString();
}

CHIPSET CheckChipSet(const CString& strBase, UINT nTotal)
{
    CHIPSET set{};
    // Has to come first: with a total of 0 vecChips would stay empty, and its element 0 is read
    // further down.
    if (!IsMergeableChipTotal(nTotal)) {
        set.verdict = ChipSetVerdict::badTotal;
        return set;
    }
    // Every chip is there before any size is compared, so a set that lacks chips is told by the
    // first missing one, not by a size that only looks wrong because the set ends early.
    std::vector<READABLEFILE> vecChips;
    for (UINT i = 1; i <= nTotal; ++i) {
        const CString strChip = ChipPath(strBase, INT(i));
        vecChips.push_back(CheckReadableFile(strChip, Links::refuse));
        const READABLEFILE& chip = vecChips.back();
        if (chip.verdict != FileVerdict::ok) {
            set.verdict = chip.verdict == FileVerdict::notRegular ? ChipSetVerdict::notRegular : ChipSetVerdict::fileError;
            set.error = chip.error;
            set.strBadChip = strChip;
            return set;
        }
    }
    set.nChipSize = vecChips[0].nSize;
    ULONGLONG nLastSize = 0;
    for (UINT i = 1; i <= nTotal; ++i) {
        const READABLEFILE& chip = vecChips[i - 1];
        // A split never writes an empty chip, nor one longer than chip 1.
        const BOOL bFits = i < nTotal ? chip.nSize == set.nChipSize && chip.nSize != 0
                                      : chip.nSize != 0 && chip.nSize <= set.nChipSize;
        if (!bFits) {
            set.verdict = ChipSetVerdict::wrongSize;
            set.strBadChip = ChipPath(strBase, INT(i));
            return set;
        }
        nLastSize = chip.nSize;
    }
    // For chips of 1048576, 1048576 and 100 bytes this gives 2 * 1048576 + 100 = 2097252 bytes,
    // and the progress range is 2 * 16 + 1 = 33 blocks.
    set.nTotalSize = set.nChipSize * (nTotal - 1) + nLastSize;
    set.nBlockTotal = MergeProgressRange(set.nChipSize, nLastSize, nTotal);
    set.verdict = ChipSetVerdict::ok;
    return set;
}

REFERENCECHIP ReferenceChip(const CString& strBase, UINT nChips)
{
    // The last chip is left out because it may rightly be shorter, so a set of one chip has no
    // reference.
    for (UINT i = 1; i < nChips; ++i) {
        const READABLEFILE chip = CheckReadableFile(ChipPath(strBase, INT(i)));
        if (chip.verdict == FileVerdict::ok) return {i, chip.nSize};
    }
    return {0, 0};
}

CHIPPROBLEM ChipProblem(const CString& strBase, UINT i, UINT nChips, const REFERENCECHIP& reference)
{
    CHIPPROBLEM problem{ChipFault::none, 0, {}};
    const CString strChip = ChipPath(strBase, INT(i));
    // The kind is looked at before opening, to tell an absent chip from one that will not open.
    switch (AfxGetFileKind(strChip)) {
    case AFX_FILE_MISSING: problem.fault = ChipFault::missing; return problem;
    case AFX_FILE_REGULAR: break;
    default: problem.fault = ChipFault::notRegular; return problem;
    }
    const READABLEFILE chip = CheckReadableFile(strChip);
    if (chip.verdict != FileVerdict::ok) {
        problem.fault = chip.verdict == FileVerdict::notRegular ? ChipFault::notRegular : ChipFault::fileError;
        problem.error = chip.error;
        return problem;
    }
    problem.nSize = chip.nSize;
    // Without a reference, or for the reference chip itself, no sizes are compared; an empty last
    // chip is still a fault.
    const BOOL bReferenced = reference.nIndex != 0 && i != reference.nIndex;
    if (i < nChips && bReferenced && chip.nSize != reference.nSize) problem.fault = ChipFault::unlikeReference;
    else if (i == nChips && chip.nSize == 0) problem.fault = ChipFault::empty;
    else if (i == nChips && bReferenced && chip.nSize > reference.nSize) problem.fault = ChipFault::largerThanReference;
    return problem;
}
