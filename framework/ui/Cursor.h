#pragma once
// Cursors: the system's standard shapes and the shape shown over a window.

#include "framework/ui/UserDefs.h"

// A standard cursor (hInstance null, IDC_ARROW or IDC_HAND); null for anything else.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Sets the shape for the window whose WM_SETCURSOR is being handled; returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
HICON CopyIcon(HICON hIcon);
BOOL DestroyIcon(HICON hIcon);

// Framework-internal: the cursor set during the current WM_SETCURSOR, cleared before each.
HCURSOR AfxTakeCursorSet(bool bClear);
