#include "chips/ChipSetCheck.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/ReadableFile.h"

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
    for (UINT i = 1; i <= MAX_CHIP_TOTAL; ++i)
        if (const CString strChip = ChipPath(strBase, INT(i)); IsReplaceableEntry(strChip)) return strChip;
    return CString();
}

CHIPSET CheckChipSet(const CString& strBase, UINT nTotal)
{
    CHIPSET set{};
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
    set.nTotalSize = set.nChipSize * (nTotal - 1) + nLastSize;
    set.nBlockTotal = MergeProgressRange(set.nChipSize, nLastSize, nTotal);
    set.verdict = ChipSetVerdict::ok;
    return set;
}
