#pragma once
// The checksum list beside a set, NAME.sha256, and whether the one there is this program's. A
// user may keep a list of their own under that name (what `sha256sum NAME > NAME.sha256`
// makes); it is theirs, and the program neither removes nor replaces it.

#include "framework/core/CFileException.h"
#include "framework/core/CFolder.h"
#include "framework/core/CString.h"

#include <string>
#include <utility>
#include <vector>

// (file name, digest in lower-case hex) in file order.
using CHECKSUMLIST = std::vector<std::pair<std::string, std::string>>;

// NAME + ".sha256".
CString ChecksumListName(const CString& strName);

// The digests this program's list of set NAME holds: chips[i - 1] for chip i (empty when the
// list has no line for it), and the whole file's (empty when none).
struct OWNLIST {
    std::vector<std::string> chips;
    std::string whole;
};

// Reads NAME.sha256 in folder into list when it is this program's list of set NAME, as
// IsOwnChecksumList tells; FALSE, with list empty, otherwise.
BOOL ReadOwnChecksumList(const CFolder& folder, const CString& strName, OWNLIST& list);

// TRUE when folder holds a regular file NAME.sha256 that is recognisably this program's list of
// set NAME: sha256sum lines (blank and # lines aside), each naming NAME.D01 … NAME.D100 or NAME,
// at least one of them a chip. A link, a large file or any other line makes it not ours.
BOOL IsOwnChecksumList(const CFolder& folder, const CString& strName);

// TRUE when NAME.sha256 in strFolder is missing or this program's list of set NAME, so that a
// list may take that name; also when the folder does not open (the run then fails on its own).
BOOL ChecksumListNameIsFree(const CString& strFolder, const CString& strName);

// The list of set NAME: one line per chip, chipDigests[i - 1] for NAME.Dnn, then the whole
// file's digest under NAME.
CHECKSUMLIST MakeSetChecksumList(const CString& strName, const std::vector<std::string>& chipDigests,
                                 const std::string& wholeDigest);

// The file's text for these names and digests, as sha256sum writes it: "DIGEST  NAME" lines, a
// name holding a backslash, CR or LF escaped and its line led by a backslash.
std::string FormatChecksums(const CHECKSUMLIST& list);

// Writes the file as a new entry, with permission bits nMode under the umask, and gives it its
// name once it is on the disk, so that no reader ever finds half a list and a link of that name
// is replaced, not written through. FALSE, with the failure in *pError, when a step failed.
BOOL WriteChecksumFile(const CString& strPath, const CHECKSUMLIST& list, UINT nMode, CFileException* pError);
