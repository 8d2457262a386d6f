/*
 * Recognises a set's recovery chips by their decoded header, not by name alone, and removes those
 * it recognises.
 */
#include "chips/OwnRecoveryChips.h"

#include "chips/ChipNaming.h"
#include "chips/RecoveryFormat.h"
#include "framework/core/CSequentialReader.h"

#include <algorithm>

BOOL IsOwnRecoveryChip(const CFolder& folder, const CString& strName, UINT nIndex)
{
    const CString strChip = RecoveryChipPath(strName, INT(nIndex));
    if (folder.GetEntryKind(strChip) != EntryKind::regular) return FALSE;
    CSequentialReader reader;
    if (!reader.Open(folder.PathOf(strChip))) return FALSE;
    BYTE bytes[RECOVERY_HEADER_SIZE];
    const UINT nRead = reader.Read(bytes, RECOVERY_HEADER_SIZE);
    if (nRead == CSequentialReader::readFailed) return FALSE;
    RECOVERYHEADER header;
    // The index must match too, so chip 2 copied to the name of chip 5 is not taken for chip 5.
    return DecodeRecoveryHeader(bytes, nRead, header) == RecoveryHeaderVerdict::ok && header.nIndex == nIndex;
}

BOOL RemoveOwnRecoveryChips(CFolder& folder, const CString& strName, UINT nFirst, CFileException* pError)
{
    // Every number is tried, so a gap does not end the search; nFirst 0 starts at 1. A failed
    // removal stops the loop with the earlier chips already gone.
    for (UINT r = std::max(nFirst, 1u); r <= MAX_RECOVERY_TOTAL; ++r)
        if (IsOwnRecoveryChip(folder, strName, r) && !folder.Remove(RecoveryChipPath(strName, INT(r)), pError)) return FALSE;
    return TRUE;
}
