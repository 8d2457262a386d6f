#pragma once
// What tarvex-cli says: results on standard output, errors on standard error, each prefixed
// with the program's name so that a script's log shows where it came from.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

// The text of a string-table ID, with strDetail in place of its %s when there is one.
CString LoadText(UINT nID, const CString& strDetail = CString());
void SayResult(const CString& strText);
void SayError(const CString& strText);
