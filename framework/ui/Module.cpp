/*
 * Answers each call with its failure value and keeps no state between calls.
 */
#include "framework/ui/Module.h"

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize)
{
    if (lpBuffer && uSize > 0) lpBuffer[0] = 0;
    return 0;
}

HMODULE LoadLibraryW(LPCWSTR)
{
    return nullptr;
}

BOOL FreeLibrary(HMODULE)
{
    return FALSE;
}
