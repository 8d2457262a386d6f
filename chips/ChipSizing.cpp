/*
 * Turns a source size and a typed chip size into the counts that a split and a merge work with.
 * PlanSplit chains the steps for a split: bytes per chip, then the chip count, then the blocks. A
 * refused count ends the plan early, with its chip and block counts left at 0.
 */
#include "chips/ChipSizing.h"

ULONGLONG ChipSizeOf(UINT nSize, UINT nUnitFactor)
{
    return ULONGLONG(nSize) * nUnitFactor;
}

CHIPCOUNT CountChips(ULONGLONG nFileSize, ULONGLONG nChipSize)
{
    if (nChipSize == 0) return {0, ChipCountVerdict::tooMany};
    ULONGLONG nChips = nFileSize / nChipSize;
    // Tested before rounding up, or a source smaller than one chip would count as one chip.
    if (nChips == 0) return {0, ChipCountVerdict::tooSmall};
    // A remainder makes one more, shorter chip: 250 bytes in chips of 100 give 2, then 3.
    if (nFileSize % nChipSize != 0) ++nChips;
    if (nChips > MAX_CHIP_TOTAL) return {0, ChipCountVerdict::tooMany};
    return {UINT(nChips), ChipCountVerdict::ok};
}

UINT BlocksPerChip(ULONGLONG nChipSize)
{
    return UINT(nChipSize / BLOCK_SIZE);
}

UINT BlockTotal(ULONGLONG nSize)
{
    return UINT(nSize / BLOCK_SIZE) + (nSize % BLOCK_SIZE != 0 ? 1u : 0u);
}

UINT MergeProgressRange(ULONGLONG nFirstChipSize, ULONGLONG nLastChipSize, UINT nChipTotal)
{
    return BlockTotal(nFirstChipSize) * (nChipTotal - 1) + BlockTotal(nLastChipSize);
}

SPLITPLAN PlanSplit(ULONGLONG nSourceSize, UINT nTypedSize, UINT nUnitFactor)
{
    SPLITPLAN plan{};
    plan.nSourceSize = nSourceSize;
    plan.nChipSize = ChipSizeOf(nTypedSize, nUnitFactor);
    const CHIPCOUNT count = CountChips(nSourceSize, plan.nChipSize);
    plan.verdict = count.verdict;
    if (count.verdict != ChipCountVerdict::ok) return plan;
    plan.nChipTotal = count.nChips;
    plan.nBlocksPerChip = BlocksPerChip(plan.nChipSize);
    plan.nBlockTotal = BlockTotal(nSourceSize);
    return plan;
}
