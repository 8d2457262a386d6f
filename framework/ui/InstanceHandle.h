#pragma once
// The program's own module, whose resources (menus, icons) the Load functions read.

#include "framework/ui/UserDefs.h"

HINSTANCE AfxGetInstanceHandle();
