#pragma once
// The content of a header chip: the chip count as 4 bytes, little-endian, and reading it back.

#include "chips/ChipLayout.h"
#include "chips/ReadableFile.h"

void EncodeChipCount(UINT nChips, BYTE (&bytes)[HEADER_CHIP_SIZE]);
UINT DecodeChipCount(const BYTE (&bytes)[HEADER_CHIP_SIZE]);

// A merge joins 2 to MAX_CHIP_TOTAL chips; any other total (0, 1, a wrapped "negative" one, a
// huge one) marks a header chip as bad.
constexpr UINT MIN_MERGE_CHIP_TOTAL = 2;
BOOL IsMergeableChipTotal(UINT nTotal);

enum class HeaderVerdict {
    ok,          // four bytes or more, holding a mergeable total
    bad,         // shorter than four bytes, or a total a merge does not take
    notRegular,  // a folder, FIFO or device: never opened
    fileError,   // would not open or read; the exception says why
};

struct HEADERCHIP {
    HeaderVerdict verdict;
    UINT nTotal;            // the count its first four bytes give, a missing byte read as zero
    CFileException error;   // when fileError
};

// Reads the header chip at strHeaderPath (see HeaderPathOf for a chosen file's header chip):
// its first four bytes are the count, further bytes are ignored.
HEADERCHIP ReadHeaderChip(const CString& strHeaderPath);
