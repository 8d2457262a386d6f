#pragma once
// Sets that other tools write and this program only reads: raw numbered pieces NAME.001,
// NAME.002, … (three or more digits, the set ending at the first missing number), and the
// sidecar NAME.crc that two-panel file managers write beside them ("filename=", "size=",
// "crc32=" lines), from which the joined file's name, size and CRC-32 come.

#include "framework/core/CString.h"

#include <cstdint>
#include <string>

// The base NAME and digit count of a chosen piece NAME.001 (or NAME.0001, …) or sidecar
// NAME.crc. nDigits is 0 for a sidecar: the pieces' width is then found on disk.
BOOL NumberedBaseOfChosen(const CString& strChosen, CString& strBase, int& nDigits);

// strBase + "." + nIndex with at least nDigits digits.
CString NumberedPiecePath(const CString& strBase, UINT nIndex, int nDigits);

// strBase + ".crc".
CString CrcSidecarPathOf(const CString& strBase);

// A sidecar's fields; each one is optional in the file.
struct CRCSIDECAR {
    std::string fileName;   // the joined file's name, as bytes
    ULONGLONG nSize = 0;
    uint32_t nCrc = 0;
    BOOL bHasSize = FALSE;
    BOOL bHasCrc = FALSE;
};

// Reads "key=value" lines (CRLF or LF, keys in any case, unknown keys ignored). FALSE when a
// field it knows has a value it cannot read, or when a file name is not a plain name in the
// folder (it holds a "/" or a NUL, or is "." or ".."), which would let the file choose where a
// join writes.
BOOL ParseCrcSidecar(const std::string& strText, CRCSIDECAR& sidecar);
