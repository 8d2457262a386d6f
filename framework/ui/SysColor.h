#pragma once
// The desktop's colours for the classic system colour indices.

#include "framework/ui/UserDefs.h"

COLORREF GetSysColor(int nIndex);
