#pragma once
// Framework-internal: runs a Qt file dialog as the pickers run. With an owner, the owner is
// disabled while it runs and the picker stays above it. With none, every window stays usable while
// the picker waits in its own loop.

#include "framework/ui/UserDefs.h"

class QFileDialog;

// TRUE when the user accepted.
BOOL AfxRunPickerDialog(QFileDialog& dialog, HWND hWndOwner);
