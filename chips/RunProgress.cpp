/*
 * Turns message counts into bytes and combines the copy's and the hash's progress.
 */
#include "chips/RunProgress.h"

#include "chips/ChipLayout.h"
#include "chips/ChipSizing.h"

#include <algorithm>

ULONGLONG BytesOfBlocks(UINT nBlocks, UINT nBlockTotal, ULONGLONG nChipSize, ULONGLONG nTotal)
{
    if (nBlocks >= nBlockTotal) return nTotal;
    ULONGLONG nBytes = ULONGLONG(nBlocks) * BLOCK_SIZE;
    // With 3 messages per chip of 2.5 blocks, 5 messages mean one chip and 2 blocks, 4.5 blocks in
    // all.
    if (const UINT nPerChip = nChipSize ? BlockTotal(nChipSize) : 0; nPerChip > 0)
        nBytes = nBlocks / nPerChip * nChipSize + std::min<ULONGLONG>(ULONGLONG(nBlocks % nPerChip) * BLOCK_SIZE, nChipSize);
    return std::min(nBytes, nTotal > 0 ? nTotal - 1 : 0);
}

ULONGLONG RunBytesDone(ULONGLONG nCopied, ULONGLONG nHashed, ULONGLONG nTotal)
{
    return std::min({nCopied, nHashed, nTotal});
}
