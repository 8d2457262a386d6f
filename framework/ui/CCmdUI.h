#pragma once
// The state of one menu item while its popup is about to open: update handlers
// (ON_UPDATE_COMMAND_UI) enable it, check it or change its text through this object.

#include "framework/ui/UserDefs.h"

class CCmdTarget;
class CMenu;

class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;         // position of the item in m_pMenu
    CMenu* m_pMenu = nullptr;  // the popup that holds the item

    void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked.
    void SetCheck(int nCheck = 1);

    // Routes CN_UPDATE_COMMAND_UI for the item to pTarget. With bDisableIfNoHndler an item that
    // no update handler enabled or disabled is enabled exactly when some target handles its
    // command.
    void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    BOOL m_bEnableChanged = FALSE;
};
