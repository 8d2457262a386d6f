#pragma once
// The self-describing header of a recovery chip NAME.Rnn (docs/FORMAT.md has the byte layout),
// its writer and its reader. A recovery chip is this header, RECOVERY_HEADER_SIZE bytes, followed
// by chip size bytes of parity. The reader takes the bytes as outside input: every count, size
// and index is checked before any of them is used, and the header's own digest must match.

#include "chips/ChipLayout.h"
#include "framework/core/CSha256.h"

#include <array>
#include <vector>

inline constexpr char RECOVERY_MAGIC[8] = {'T', 'V', 'X', 'R', 'E', 'C', 'O', 'V'};
constexpr UINT RECOVERY_VERSION = 1;
// The generator of the parity: ISA-L's Cauchy matrix (docs/FORMAT.md defines it).
constexpr UINT RECOVERY_GENERATOR_CAUCHY = 1;
// Header bytes before the parity; one page, so the parity is page-aligned.
constexpr UINT RECOVERY_HEADER_SIZE = 4096;
// GF(2^8) has 256 distinct row labels: data chips and recovery chips together are at most 256,
// so a set of MAX_CHIP_TOTAL data chips takes at most this many recovery chips.
constexpr UINT MAX_RECOVERY_TOTAL = 256 - MAX_CHIP_TOTAL;
// The largest chip size a split makes: 2147483647 MiB.
constexpr ULONGLONG MAX_RECOVERY_CHIP_SIZE = 2147483647ull * UNIT_FACTOR_MBYTES;

using SHA256DIGEST = std::array<BYTE, SHA256_SIZE>;

struct RECOVERYHEADER {
    UINT nDataChips = 0;       // n, 1 to MAX_CHIP_TOTAL
    UINT nRecoveryChips = 0;   // K, 1 to MAX_RECOVERY_TOTAL
    UINT nIndex = 0;           // this chip's number, 1 to K (NAME.R01 is 1)
    ULONGLONG nChipSize = 0;   // C: bytes in every data chip but the last, and in the parity
    ULONGLONG nSourceSize = 0; // S: the joined file's size, (n-1)·C < S <= n·C
    std::vector<SHA256DIGEST> vecChipDigests;  // SHA-256 of each data chip's own bytes, n of them
    SHA256DIGEST parityDigest{};               // SHA-256 of this chip's C parity bytes

    // The size of data chip i (1-based): C, or what is left of S for the last.
    ULONGLONG DataChipSize(UINT i) const { return i < nDataChips ? nChipSize : nSourceSize - nChipSize * (nDataChips - 1); }
    // The whole recovery chip's size.
    ULONGLONG FileSize() const { return RECOVERY_HEADER_SIZE + nChipSize; }
    // TRUE when other describes the same set (all but the index and the parity digest agree).
    BOOL IsSameSet(const RECOVERYHEADER& other) const;
};

enum class RecoveryHeaderVerdict {
    ok,
    truncated,    // fewer than RECOVERY_HEADER_SIZE bytes
    badMagic,     // not a recovery chip of this program
    badVersion,   // a version, generator or header size this reader does not know
    badCounts,    // data or recovery chip count out of range
    badIndex,     // the chip's number is 0 or above the recovery count
    badSizes,     // a chip size or source size that no set of these counts has
    badChecksum,  // the header's digest does not match its bytes, or the padding is not zero
};

// Reads a header from the first nBytes bytes at pBytes (only the first RECOVERY_HEADER_SIZE are
// looked at). header is filled only when the verdict is ok.
RecoveryHeaderVerdict DecodeRecoveryHeader(const BYTE* pBytes, size_t nBytes, RECOVERYHEADER& header);

// Writes header into bytes, its digest included. header must be valid (as the reader checks).
void EncodeRecoveryHeader(const RECOVERYHEADER& header, BYTE (&bytes)[RECOVERY_HEADER_SIZE]);

// A short English reason for a verdict other than ok: "is not a recovery chip".
const char16_t* DescribeRecoveryVerdict(RecoveryHeaderVerdict verdict);
