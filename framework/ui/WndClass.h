#pragma once
// Window classes: a name for a set of class styles, a cursor, a background and an icon.

#include "framework/ui/UserDefs.h"

// Registers (or finds) a class with these attributes and returns its name, valid for the run.
// A background brush may be a system colour index plus one, as in (HBRUSH)(COLOR_WINDOW + 1).
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
