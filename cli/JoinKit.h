#pragma once
// A join kit for a set's recipient: NAME.join.sh (POSIX sh) and NAME.join.cmd (Windows cmd)
// beside the chips join them in number order with cat / copy /b and check the result, without
// this program. They hold only numbers and digests: each takes the set's name from its own
// file name, so no name of the set is ever read as shell or cmd syntax.

#include "framework/core/CString.h"

#include <string>

// strBase + ".join.sh" and strBase + ".join.cmd".
CString JoinKitShellPath(const CString& strBase);
CString JoinKitCmdPath(const CString& strBase);

// The kits' texts for a set of nChips chips holding nSize bytes in all; strDigest is the whole
// file's SHA-256 in lower-case hex, or empty when the set has no list.
std::string JoinKitShellText(UINT nChips, ULONGLONG nSize, const std::string& strDigest);
std::string JoinKitCmdText(UINT nChips, ULONGLONG nSize, const std::string& strDigest);

// TRUE when strPath is missing or a kit this program wrote (which a new kit may replace).
BOOL JoinKitNameIsFree(const CString& strPath);

// Writes both kits as new entries. FALSE with a one-line text naming the file and the reason.
BOOL WriteJoinKit(const CString& strBase, UINT nChips, ULONGLONG nSize, const std::string& strDigest,
                  CString& strFailure);
