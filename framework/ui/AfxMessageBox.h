#pragma once
// Message boxes with the application's name as caption. A box that asks for no icon shows the
// exclamation icon. Returns the ID of the button pressed (IDOK, IDYES, IDNO, IDCANCEL).

#include "framework/ui/UserDefs.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string nIDPrompt of the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
