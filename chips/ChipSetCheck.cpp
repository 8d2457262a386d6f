#include "chips/ChipSetCheck.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "chips/HeaderChip.h"
#include "chips/ReadableFile.h"

CHIPSET CheckChipSet(const CString& strBase, UINT nTotal)
{
    CHIPSET set{};
    if (!IsMergeableChipTotal(nTotal)) {
        set.verdict = ChipSetVerdict::badTotal;
        return set;
    }
    ULONGLONG nLastSize = 0;
    for (UINT i = 1; i <= nTotal; ++i) {
        const CString strChip = ChipPath(strBase, INT(i));
        const READABLEFILE chip = CheckReadableFile(strChip);
        if (chip.verdict != FileVerdict::ok) {
            set.verdict = chip.verdict == FileVerdict::notRegular ? ChipSetVerdict::notRegular : ChipSetVerdict::fileError;
            set.error = chip.error;
            set.strBadChip = strChip;
            return set;
        }
        if (i == 1) set.nChipSize = chip.nSize;
        // A split never writes an empty chip, nor one longer than chip 1.
        const BOOL bFits = i < nTotal ? chip.nSize == set.nChipSize && chip.nSize != 0
                                      : chip.nSize != 0 && chip.nSize <= set.nChipSize;
        if (!bFits) {
            set.verdict = ChipSetVerdict::wrongSize;
            set.strBadChip = strChip;
            return set;
        }
        nLastSize = chip.nSize;
    }
    set.nTotalSize = set.nChipSize * (nTotal - 1) + nLastSize;
    set.nBlockTotal = MergeProgressRange(set.nChipSize, nLastSize, nTotal);
    set.verdict = ChipSetVerdict::ok;
    return set;
}
