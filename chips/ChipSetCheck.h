#pragma once
// The check of a chip set before a merge writes anything: a mergeable total, and every chip there,
// a regular file that opens, with the sizes a split gives (chips 1 … n-1 all of chip 1's size,
// the last one from 1 byte up to that size). Its result sizes the merge's progress bar.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

enum class ChipSetVerdict {
    ok,
    badTotal,     // the total is outside 2 … MAX_CHIP_TOTAL: the header chip is bad
    notRegular,   // strBadChip is a folder, FIFO or device
    fileError,    // strBadChip would not open; the exception says why
    wrongSize,    // strBadChip does not have the size the set needs
};

struct CHIPSET {
    ChipSetVerdict verdict;
    CString strBadChip;      // the first chip that is not as the set needs
    CFileException error;    // when fileError
    ULONGLONG nChipSize;     // chip 1's size
    ULONGLONG nTotalSize;    // the merged file's size, when ok
    UINT nBlockTotal;        // the progress range, when ok: one message per block of each chip
};

// TRUE when a file that is not a folder has the name strPath: what a new output would replace.
BOOL IsReplaceableEntry(const CString& strPath);

// The first name of the chip set strBase that a file (not a folder) has: the header chip, then
// chips 1 … MAX_CHIP_TOTAL. Empty when none has, so a split there replaces nothing. A folder is
// never replaced: the split fails on it.
CString FindSetEntry(const CString& strBase);

// Checks chips strBase.D01 … strBase.Dn for n = nTotal, in order, and names the first one that
// does not fit.
CHIPSET CheckChipSet(const CString& strBase, UINT nTotal);

// The chip whose size the others of a set are held to: the first of chips 1 … n-1 that opens as
// a regular file (nIndex 0 and nSize 0 when none does).
struct REFERENCECHIP {
    UINT nIndex;
    ULONGLONG nSize;
};
REFERENCECHIP ReferenceChip(const CString& strBase, UINT nChips);

// What verify finds wrong with one chip, looked at on its own, so every damaged chip of a set is
// named, not only the first.
enum class ChipFault {
    none,
    missing,
    notRegular,        // a folder, FIFO, socket or device
    fileError,         // it would not open; error says why
    unlikeReference,   // a chip but the last whose size differs from the reference chip's
    empty,             // the last chip holds nothing
    largerThanReference,  // the last chip holds more than the reference chip
};

struct CHIPPROBLEM {
    ChipFault fault;
    ULONGLONG nSize;       // the chip's size, when it opened
    CFileException error;  // when fileError
};

// Chip i (from 1) of a set of nChips named strBase, held to the reference chip's size.
CHIPPROBLEM ChipProblem(const CString& strBase, UINT i, UINT nChips, const REFERENCECHIP& reference);
