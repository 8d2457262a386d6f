#pragma once
// Icon resources: the resource script registers each icon as PNG bytes, LoadIconW hands it out.

#include "framework/ui/UserDefs.h"

#include <cstddef>

// Registers icon nID; the bytes must outlive the program's use of them.
void AfxRegisterIcon(UINT nID, const unsigned char* pPng, size_t nSize);

// Icon lpIconName (MAKEINTRESOURCE of its ID) of the program's resources (hInstance from
// AfxGetInstanceHandle()), for WM_SETICON or a window class. The handle is shared and lives
// for the whole run; DestroyIcon leaves it alone. Null when there is no such icon or its bytes
// are not a PNG image.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);

// The program's own icon, as the shell shows it for the executable: its icon resource with the
// lowest ID. Null when it has none.
HICON AfxLoadProgramIcon();
