#pragma once
// The desktop: its window and its beep.

#include "framework/ui/UserDefs.h"

// A live handle that stands for the desktop; no window object goes with it.
HWND GetDesktopWindow();
// Sounds the desktop's beep; uType (0, MB_ICONxxx) does not change the sound here.
BOOL MessageBeep(UINT uType);
