#pragma once
// Message boxes with the application's name as caption. A box that asks for no icon shows the
// exclamation icon. Returns the ID of the button pressed (IDOK, IDYES, IDNO, IDCANCEL).

#include "framework/ui/UserDefs.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is string nIDPrompt of the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

class CWnd;

// Where a box takes its caption, and its owner when no window of the program is active: the
// running application's name and main window. CWinApp installs them; without them a box has
// neither.
struct AFX_MSGBOX_CONTEXT {
    LPCTSTR (*pfnCaption)() = nullptr;
    CWnd* (*pfnOwner)() = nullptr;
};
void AfxSetMessageBoxContext(const AFX_MSGBOX_CONTEXT& context);
