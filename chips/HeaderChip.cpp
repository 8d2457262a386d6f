#include "chips/HeaderChip.h"

void EncodeChipCount(UINT nChips, BYTE (&bytes)[HEADER_CHIP_SIZE])
{
    for (UINT i = 0; i < HEADER_CHIP_SIZE; ++i) bytes[i] = BYTE(nChips >> (8 * i));
}

UINT DecodeChipCount(const BYTE (&bytes)[HEADER_CHIP_SIZE])
{
    UINT nChips = 0;
    for (UINT i = 0; i < HEADER_CHIP_SIZE; ++i) nChips |= UINT(bytes[i]) << (8 * i);
    return nChips;
}
