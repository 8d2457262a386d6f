#pragma once
// NAME.sha256 beside a set's chips, in the format of sha256sum: one line "DIGEST  FILE" per
// chip, then one for the whole file under its own name NAME. It reads what sha256sum -c reads:
// "#" comment lines, upper-case digests, the "*" binary marker, BSD-style "SHA256 (FILE) = DIGEST"
// lines, CRLF line ends, and names escaped with a backslash before the line (\\, \n and \r). A
// line it cannot read is skipped with a warning rather than failing the whole list, and a line
// that names a file outside the set's folder (a "/" after an optional leading "./") is such a line.

#include "chips/OwnList.h"
#include "framework/core/CString.h"

#include <string>
#include <vector>

// A list larger than this is not one of a set's lists, and is not read.
constexpr size_t MAX_CHECKSUM_FILE = 1u << 20;

// strBase + ".sha256".
CString ChecksumPathOf(const CString& strBase);

// Parses a file's text into list; the number (from 1) of each line that is neither a checksum
// line, a comment nor blank goes to vecSkipped.
void ParseChecksums(const std::string& strText, CHECKSUMLIST& list, std::vector<size_t>& vecSkipped);
// The digest listed for strName (its first line), or an empty string.
std::string FindChecksum(const CHECKSUMLIST& list, const std::string& strName);

// Reads and parses the file. FALSE with a one-line text naming the file and the reason when it
// will not read, is larger than MAX_CHECKSUM_FILE, or holds no checksum line at all; one warning
// line per skipped line goes to *pWarnings when given.
BOOL ReadChecksumFile(const CString& strPath, CHECKSUMLIST& list, CString& strFailure,
                      std::vector<CString>* pWarnings = nullptr);
