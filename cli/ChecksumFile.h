#pragma once
// NAME.sha256 beside a set's chips, in the format that sha256sum -c reads: one line
// "DIGEST  FILE" per chip, then one for the whole file under its own name NAME. A name holding a
// backslash or a line break is written escaped, with a backslash before the line, as sha256sum
// writes it.

#include "framework/core/CString.h"

#include <string>
#include <utility>
#include <vector>

// (file name, digest) in file order.
using CHECKSUMLIST = std::vector<std::pair<std::string, std::string>>;

// strBase + ".sha256".
CString ChecksumPathOf(const CString& strBase);

// The file's text for these names and digests.
std::string FormatChecksums(const CHECKSUMLIST& list);
// Parses a file's text; FALSE, with the line's number in nBadLine, at the first line that is not
// "DIGEST  FILE" (or "DIGEST *FILE") with a 64-digit hex digest. Empty lines are skipped.
BOOL ParseChecksums(const std::string& strText, CHECKSUMLIST& list, size_t& nBadLine);
// The digest listed for strName, or an empty string.
std::string FindChecksum(const CHECKSUMLIST& list, const std::string& strName);

// Writes the file as a new entry, with permission bits nMode under the umask, and gives it its
// name once it is on the disk, so that no reader ever finds half a list and a link of that name
// is replaced, not written through. FALSE with a text naming the file and the reason.
BOOL WriteChecksumFile(const CString& strPath, const CHECKSUMLIST& list, UINT nMode, CString& strFailure);
// Reads and parses the file; FALSE with a text naming the file and the reason.
BOOL ReadChecksumFile(const CString& strPath, CHECKSUMLIST& list, CString& strFailure);
