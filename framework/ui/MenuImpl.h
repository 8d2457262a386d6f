#pragma once
// Framework-internal: what a menu handle stands for. A menu's entries are the actions of a
// QMenu: a popup shows that QMenu, a menu bar lends its actions to the QMenuBar of the window
// it is set on.

#include "framework/ui/UserDefs.h"

#include <memory>

class CMenu;
class QAction;
class QMenu;

struct HMENU__ {
    QMenu* pMenu = nullptr;
    bool bPopup = false;
    HMENU hParent = nullptr;  // the menu this popup is an entry of
    HWND hWnd = nullptr;      // the window this menu bar is set on
    CMenu* pPermanent = nullptr;
    std::unique_ptr<CMenu> pTemporary;
};

// The live menu behind a handle, or null for a destroyed or unknown one.
HMENU AfxLookupMenu(HMENU hMenu);
// The action of the entry at a position, or null.
QAction* AfxMenuItemAction(HMENU hMenu, UINT nPosition);
// Sets a menu bar on a window built on a QMainWindow (null takes it off); FALSE otherwise.
BOOL AfxSetWindowMenu(HWND hWnd, HMENU hMenu);
// Shows the current entries of a menu bar in its window.
void AfxRefreshMenuBar(HMENU hMenu);
