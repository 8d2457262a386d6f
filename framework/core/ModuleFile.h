#pragma once
// The running executable's own path.

#include "framework/core/Types.h"

using HMODULE = void*;

// Writes the executable's full path (symbolic links resolved) into lpFilename, at most nSize
// units with the terminator; returns its length, or 0 on failure. Only the running module
// (hModule null) is known. A path that does not fit is cut and nSize returned, as on Windows.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
