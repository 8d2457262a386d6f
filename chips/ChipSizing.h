#pragma once
// The sizing rules of a chip set: chip size, chip count, blocks, and the progress ranges.

#include "chips/ChipLayout.h"

// The largest chip size that can be typed, in MiB: the dialog reads it as a signed 32-bit number.
constexpr UINT MAX_CHIP_SIZE = 2147483647u;
// The largest chip a FAT32 file system holds, in whole MiB (its files end one byte short of 4 GiB).
constexpr UINT FAT32_CHIP_SIZE = 4095;

// Chip sizes people ask for by purpose, in whole MiB so that chips stay extent-aligned.
struct CHIPPRESET {
    const char* pszName;
    UINT nMiB;
    const char* pszPurpose;
};
inline constexpr CHIPPRESET CHIP_PRESETS[] = {
    {"fat32", FAT32_CHIP_SIZE, "the largest chip a FAT32 file system holds (4 GiB less one byte)"},
    {"email", 17, "an e-mail attachment under a 25 MB limit, after base64 encoding"},
    {"chat", 9, "a chat upload under a 10 MB limit"},
    {"repo", 99, "a file of a code-hosting service that refuses files above 100 MiB"},
};

enum class ChipCountVerdict {
    ok,        // 1 to MAX_CHIP_TOTAL chips
    tooSmall,  // the source is smaller than one chip (an empty source too)
    tooMany,   // the source needs more than MAX_CHIP_TOTAL chips (or the chip size is 0)
};

struct CHIPCOUNT {
    UINT nChips;  // the chip count; meaningful when the verdict is ok
    ChipCountVerdict verdict;
};

// The chip size in bytes: nSize (as typed, taken as unsigned, so a pasted minus sign makes it
// huge) times the unit factor, in 64 bits.
ULONGLONG ChipSizeOf(UINT nSize, UINT nUnitFactor = UNIT_FACTOR_MBYTES);

// How many chips of nChipSize bytes a source of nFileSize bytes makes, and whether a split may
// make them. Decided on the 64-bit quotient, so no size wraps into the allowed range.
CHIPCOUNT CountChips(ULONGLONG nFileSize, ULONGLONG nChipSize);

// Blocks in one chip, kept in 32 bits.
UINT BlocksPerChip(ULONGLONG nChipSize);

// Blocks needed for nSize bytes, a short last block included, kept in 32 bits: the progress
// range of a split, and the number of progress messages it posts.
UINT BlockTotal(ULONGLONG nSize);

// The merge's progress range, from the sizes of chip 1 and the last chip, for a set whose chips
// but the last all have chip 1's size: the number of progress messages the merge posts, a short
// last block of each chip included. Kept in 32 bits, as the bar's range is.
UINT MergeProgressRange(ULONGLONG nFirstChipSize, ULONGLONG nLastChipSize, UINT nChipTotal);

// Everything a split needs to know before it starts, from the source's size and the chip size as
// typed (in units of nUnitFactor bytes). The counts are meaningful when the verdict is ok; a
// front end shows the verdict's message otherwise and starts nothing.
struct SPLITPLAN {
    ChipCountVerdict verdict;
    ULONGLONG nSourceSize; // the size the plan was made for; the worker checks the source keeps it
    ULONGLONG nChipSize;   // bytes in every chip but the last
    UINT nChipTotal;       // chips in the set, 1 to MAX_CHIP_TOTAL
    UINT nBlocksPerChip;   // the worker's blocks per chip
    UINT nBlockTotal;      // the progress range: one message per block of the source
};
SPLITPLAN PlanSplit(ULONGLONG nSourceSize, UINT nTypedSize, UINT nUnitFactor = UNIT_FACTOR_MBYTES);
