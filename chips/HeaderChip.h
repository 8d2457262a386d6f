#pragma once
// The content of a header chip: the chip count as 4 bytes, little-endian.

#include "chips/ChipLayout.h"

void EncodeChipCount(UINT nChips, BYTE (&bytes)[HEADER_CHIP_SIZE]);
UINT DecodeChipCount(const BYTE (&bytes)[HEADER_CHIP_SIZE]);
