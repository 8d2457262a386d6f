// fuzz_recovery_header: any bytes as a recovery chip's header. The reader must never read past
// the bytes given, and a header it takes must be within the format's limits and come back byte
// for byte when written again.
//
// Input: byte 0 chooses the mode, the rest are the header's bytes. With byte 0 odd the bytes are
// padded with zeros to a whole header and, when they hold a data chip count in range, given the
// header digest that fits them, so that the checks after the digest are reached too.

#include "chips/RecoveryFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void FitDigest(std::vector<BYTE>& bytes)
{
    UINT n = 0;
    for (int i = 0; i < 4; ++i) n |= UINT(bytes[16 + size_t(i)]) << (8 * i);
    if (n < 1 || n > MAX_CHIP_TOTAL) return;
    const size_t nDigestAt = 80 + size_t(SHA256_SIZE) * n;
    CSha256 sha;
    BYTE digest[SHA256_SIZE];
    if (sha.Update(bytes.data(), nDigestAt) && sha.FinishDigest(digest)) std::memcpy(&bytes[nDigestAt], digest, SHA256_SIZE);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0) return 0;
    const bool bFit = pData[0] & 1;
    std::vector<BYTE> bytes(pData + 1, pData + nSize);
    if (bFit) {
        bytes.resize(RECOVERY_HEADER_SIZE, 0);
        FitDigest(bytes);
    }
    RECOVERYHEADER header;
    if (DecodeRecoveryHeader(bytes.data(), bytes.size(), header) != RecoveryHeaderVerdict::ok) return 0;

    if (header.nDataChips < 1 || header.nDataChips > MAX_CHIP_TOTAL || header.nRecoveryChips < 1 ||
        header.nRecoveryChips > MAX_RECOVERY_TOTAL || header.nIndex < 1 || header.nIndex > header.nRecoveryChips ||
        header.vecChipDigests.size() != header.nDataChips)
        std::abort();
    const ULONGLONG nLast = header.DataChipSize(header.nDataChips);
    if (nLast == 0 || nLast > header.nChipSize || header.FileSize() <= header.nChipSize) std::abort();

    BYTE again[RECOVERY_HEADER_SIZE];
    EncodeRecoveryHeader(header, again);
    if (std::memcmp(again, bytes.data(), RECOVERY_HEADER_SIZE) != 0) std::abort();
    return 0;
}
