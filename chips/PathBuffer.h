#pragma once
// The workers' path inputs: nul-terminated buffers of AFX_MAX_PATH units, the longest path the
// system takes. A path that does not fit is refused before a worker starts, never cut.

#include "framework/core/CString.h"

// TRUE when strPath and its terminator fit a path buffer (and it holds no nul of its own).
BOOL PathFitsBuffer(const CString& strPath);

// Copies strPath with its terminator into szBuffer; FALSE, and the buffer unchanged, when it
// does not fit.
BOOL CopyToPathBuffer(WCHAR (&szBuffer)[AFX_MAX_PATH], const CString& strPath);

// The path in szBuffer, up to its terminator and never past the buffer's end.
CString PathFromBuffer(const WCHAR (&szBuffer)[AFX_MAX_PATH]);
