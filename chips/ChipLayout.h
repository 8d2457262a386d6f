#pragma once
// The fixed quantities of a chip set on disk.

#include "framework/core/Types.h"

// All copying goes in blocks of this many bytes.
constexpr UINT BLOCK_SIZE = 65536;
// The factors of the split dialog's chip-size units "K Bytes" and "M Bytes".
constexpr UINT UNIT_FACTOR_KBYTES = 1024;
constexpr UINT UNIT_FACTOR_MBYTES = 1048576;
// A split makes at least one and at most this many chips.
constexpr UINT MAX_CHIP_TOTAL = 100;
// The header chip is the chip count as a 32-bit little-endian integer, and nothing else.
constexpr UINT HEADER_CHIP_SIZE = 4;
inline constexpr WCHAR HEADER_CHIP_EXTENSION[] = u".DQK";
