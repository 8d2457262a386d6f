/*
 * Converts between a RECOVERYHEADER and the fixed-size block of bytes at the front of a recovery
 * chip. Integers go through Get and Put, and the digests follow the fixed fields at offsets that
 * depend on the data chip count. Both directions share DigestsEnd and HeaderDigest, so a change of
 * layout must be made in the writer and the reader together.
 */
#include "chips/RecoveryFormat.h"

#include <cstring>

namespace {
constexpr UINT OFFSET_DIGESTS = 48;

// Where the chip digests stop and the parity digest starts. For 3 data chips that is 48 + 32 * 3 =
// 144, so the header's own digest is at 176 and the padding begins at 208.
UINT DigestsEnd(UINT nDataChips)
{
    return OFFSET_DIGESTS + SHA256_SIZE * nDataChips;
}

// Reads little-endian, lowest byte first: the bytes 02 01 give 0x0102 = 258.
ULONGLONG Get(const BYTE* p, UINT nBytes)
{
    ULONGLONG n = 0;
    for (UINT i = 0; i < nBytes; ++i) n |= ULONGLONG(p[i]) << (8 * i);
    return n;
}

void Put(BYTE* p, ULONGLONG n, UINT nBytes)
{
    for (UINT i = 0; i < nBytes; ++i) p[i] = BYTE(n >> (8 * i));
}

BOOL HeaderDigest(const BYTE* pBytes, UINT nCount, SHA256DIGEST& digest)
{
    CSha256 sha;
    BYTE raw[SHA256_SIZE];
    if (!sha.Update(pBytes, nCount) || !sha.FinishDigest(raw)) return FALSE;
    std::memcpy(digest.data(), raw, SHA256_SIZE);
    return TRUE;
}
}

BOOL RECOVERYHEADER::IsSameSet(const RECOVERYHEADER& other) const
{
    return nDataChips == other.nDataChips && nRecoveryChips == other.nRecoveryChips && nChipSize == other.nChipSize &&
           nSourceSize == other.nSourceSize && vecChipDigests == other.vecChipDigests;
}

RecoveryHeaderVerdict DecodeRecoveryHeader(const BYTE* pBytes, size_t nBytes, RECOVERYHEADER& header)
{
    if (nBytes < RECOVERY_HEADER_SIZE) return RecoveryHeaderVerdict::truncated;
    if (std::memcmp(pBytes, RECOVERY_MAGIC, sizeof RECOVERY_MAGIC) != 0) return RecoveryHeaderVerdict::badMagic;
    if (Get(pBytes + 8, 2) != RECOVERY_VERSION || Get(pBytes + 10, 2) != RECOVERY_GENERATOR_CAUCHY ||
        Get(pBytes + 12, 4) != RECOVERY_HEADER_SIZE || Get(pBytes + 28, 4) != BLOCK_SIZE)
        return RecoveryHeaderVerdict::badVersion;
    // The counts are held in 64 bits, so the size products below are computed in 64 bits too.
    const ULONGLONG n = Get(pBytes + 16, 4), k = Get(pBytes + 20, 4), r = Get(pBytes + 24, 4);
    if (n < 1 || n > MAX_CHIP_TOTAL || k < 1 || k > MAX_RECOVERY_TOTAL) return RecoveryHeaderVerdict::badCounts;
    if (r < 1 || r > k) return RecoveryHeaderVerdict::badIndex;
    // For n = 3 the source must be larger than 2C and at most 3C, which leaves the last chip with
    // at least one byte. With n = 1 the lower bound is 0, so an empty source is refused.
    const ULONGLONG c = Get(pBytes + 32, 8), s = Get(pBytes + 40, 8);
    // C is at most 2^51, so n·C cannot wrap.
    if (c == 0 || c % BLOCK_SIZE != 0 || c > MAX_RECOVERY_CHIP_SIZE || s <= (n - 1) * c || s > n * c)
        return RecoveryHeaderVerdict::badSizes;
    // n has passed its range check by now; before that it must not be used to form an offset.
    const UINT nDigestsEnd = DigestsEnd(UINT(n));
    SHA256DIGEST digest;
    if (!HeaderDigest(pBytes, nDigestsEnd + SHA256_SIZE, digest) ||
        std::memcmp(digest.data(), pBytes + nDigestsEnd + SHA256_SIZE, SHA256_SIZE) != 0)
        return RecoveryHeaderVerdict::badChecksum;
    // The digest stops short of the padding, so a changed byte there is caught only by this loop.
    for (UINT i = nDigestsEnd + 2 * SHA256_SIZE; i < RECOVERY_HEADER_SIZE; ++i)
        if (pBytes[i] != 0) return RecoveryHeaderVerdict::badChecksum;

    // Nothing is stored before this point, so a refused header leaves the caller's struct as it
    // was.
    header.nDataChips = UINT(n);
    header.nRecoveryChips = UINT(k);
    header.nIndex = UINT(r);
    header.nChipSize = c;
    header.nSourceSize = s;
    header.vecChipDigests.assign(n, SHA256DIGEST{});
    for (UINT i = 0; i < n; ++i)
        std::memcpy(header.vecChipDigests[i].data(), pBytes + OFFSET_DIGESTS + SHA256_SIZE * i, SHA256_SIZE);
    std::memcpy(header.parityDigest.data(), pBytes + nDigestsEnd, SHA256_SIZE);
    return RecoveryHeaderVerdict::ok;
}

void EncodeRecoveryHeader(const RECOVERYHEADER& header, BYTE (&bytes)[RECOVERY_HEADER_SIZE])
{
    // Clears the padding too, which the reader requires to be zero.
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, RECOVERY_MAGIC, sizeof RECOVERY_MAGIC);
    Put(bytes + 8, RECOVERY_VERSION, 2);
    Put(bytes + 10, RECOVERY_GENERATOR_CAUCHY, 2);
    Put(bytes + 12, RECOVERY_HEADER_SIZE, 4);
    Put(bytes + 16, header.nDataChips, 4);
    Put(bytes + 20, header.nRecoveryChips, 4);
    Put(bytes + 24, header.nIndex, 4);
    Put(bytes + 28, BLOCK_SIZE, 4);
    Put(bytes + 32, header.nChipSize, 8);
    Put(bytes + 40, header.nSourceSize, 8);
    // The second bound keeps a short digest list from being read past its end.
    for (UINT i = 0; i < header.nDataChips && i < header.vecChipDigests.size(); ++i)
        std::memcpy(bytes + OFFSET_DIGESTS + SHA256_SIZE * i, header.vecChipDigests[i].data(), SHA256_SIZE);
    const UINT nDigestsEnd = DigestsEnd(header.nDataChips);
    std::memcpy(bytes + nDigestsEnd, header.parityDigest.data(), SHA256_SIZE);
    // The digest is computed last because it covers all the fields and digests before it, the
    // parity digest included.
    SHA256DIGEST digest{};
    HeaderDigest(bytes, nDigestsEnd + SHA256_SIZE, digest);
    std::memcpy(bytes + nDigestsEnd + SHA256_SIZE, digest.data(), SHA256_SIZE);
}

const char16_t* DescribeRecoveryVerdict(RecoveryHeaderVerdict verdict)
{
    switch (verdict) {
    case RecoveryHeaderVerdict::ok: return u"is a recovery chip";
    case RecoveryHeaderVerdict::truncated: return u"is shorter than a recovery chip's header";
    case RecoveryHeaderVerdict::badMagic: return u"is not a recovery chip";
    case RecoveryHeaderVerdict::badVersion: return u"is a recovery chip of a format this program does not read";
    case RecoveryHeaderVerdict::badCounts: return u"has a recovery header with impossible chip counts";
    case RecoveryHeaderVerdict::badIndex: return u"has a recovery header with a chip number out of range";
    case RecoveryHeaderVerdict::badSizes: return u"has a recovery header whose sizes fit no set";
    case RecoveryHeaderVerdict::badChecksum: return u"has a damaged recovery header";
    }
    return u"";
}
