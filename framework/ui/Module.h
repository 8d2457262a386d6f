#pragma once
// Windows directory and loadable modules. This system has neither: programs of that other
// system cannot be loaded here, so code that falls back on one of them finds nothing.

#include "framework/ui/UserDefs.h"

// There is no Windows directory: the buffer gets the empty string and 0 is returned.
UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
// Always null: no module of that format can be loaded.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// FALSE, as no module can have been loaded.
BOOL FreeLibrary(HMODULE hLibModule);
