#pragma once
// The state of the lock keys. On X11 it is the keyboard's indicator state (XKB), read through
// the display the application already has; libX11 is looked up when first needed, so a program
// on another platform, or one with no display, starts all the same and reads no state.

#include "framework/ui/UserDefs.h"

using SHORT = short;

constexpr int VK_CAPITAL = 0x14;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// Bit 0 is set when the lock key nVirtKey is on. Keys other than the three lock keys, and lock
// keys whose state cannot be read, give 0.
SHORT GetKeyState(int nVirtKey);

// Whether GetKeyState can tell the lock keys' state at all here.
BOOL AfxCanReadLockKeys();
