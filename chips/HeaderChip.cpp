/*
 * Converts a chip count to and from its little-endian bytes and sorts a header chip on disk into a
 * verdict. ReadHeaderChip opens through OpenReadableFile, reads once, decodes, and only then
 * judges the total.
 */
#include "chips/HeaderChip.h"

#include "framework/core/CFile.h"

void EncodeChipCount(UINT nChips, BYTE (&bytes)[HEADER_CHIP_SIZE])
{
    // Lowest byte first whatever the machine's own byte order: 300 gives 2C 01 00 00.
    for (UINT i = 0; i < HEADER_CHIP_SIZE; ++i) bytes[i] = BYTE(nChips >> (8 * i));
}

UINT DecodeChipCount(const BYTE (&bytes)[HEADER_CHIP_SIZE])
{
    UINT nChips = 0;
    for (UINT i = 0; i < HEADER_CHIP_SIZE; ++i) nChips |= UINT(bytes[i]) << (8 * i);
    return nChips;
}

BOOL IsMergeableChipTotal(UINT nTotal)
{
    return nTotal >= MIN_MERGE_CHIP_TOTAL && nTotal <= MAX_CHIP_TOTAL;
}

HEADERCHIP ReadHeaderChip(const CString& strHeaderPath)
{
    HEADERCHIP header{};
    CFile file;
    switch (OpenReadableFile(strHeaderPath, file, &header.error, Links::refuse)) {
    case FileVerdict::notRegular: header.verdict = HeaderVerdict::notRegular; return header;
    case FileVerdict::fileError: header.verdict = HeaderVerdict::fileError; return header;
    case FileVerdict::ok: break;
    }
    // Zeroed because a short read is decoded too: a file holding the one byte 05 gives nTotal 5,
    // yet its verdict is bad since nRead is 1.
    BYTE bytes[HEADER_CHIP_SIZE] = {};
    const UINT nRead = file.Read(bytes, HEADER_CHIP_SIZE, &header.error);
    if (nRead == CFile::readFailed) {
        header.verdict = HeaderVerdict::fileError;
        return header;
    }
    header.nTotal = DecodeChipCount(bytes);
    header.verdict = nRead == HEADER_CHIP_SIZE && IsMergeableChipTotal(header.nTotal) ? HeaderVerdict::ok
                                                                                       : HeaderVerdict::bad;
    return header;
}
