#pragma once
// The checksum list beside a set, NAME.sha256, and whether the one there is this program's. A
// user may keep a list of their own under that name (what `sha256sum NAME > NAME.sha256`
// makes); it is theirs, and the program neither removes nor replaces it.

#include "framework/core/CFolder.h"
#include "framework/core/CString.h"

#include <string>
#include <vector>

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
