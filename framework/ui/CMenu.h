#pragma once
// Menus: a menu bar or a popup, each entry a command item (an ID and a text whose '&' marks
// the mnemonic), a separator or a popup of its own. A chosen item sends WM_COMMAND with its ID
// to the window that has the menu bar; a popup about to open sends that window
// WM_INITMENUPOPUP; a highlighted item gives the window its prompt as a status tip.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

class CMenu {
public:
    CMenu() = default;
    // A menu still attached is destroyed with the object; Detach what another menu now owns.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }

    // The object attached to a handle, else a temporary one that lives as long as the menu.
    // Null for a destroyed menu.
    static CMenu* FromHandle(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Builds menu nIDResource of the program's resources.
    BOOL LoadMenu(UINT nIDResource);
    // Destroys the menu and every popup in it.
    BOOL DestroyMenu();

    // MF_STRING with a command ID, MF_SEPARATOR, or MF_POPUP with a popup's HMENU as
    // nIDNewItem, which the menu then owns. MF_GRAYED and MF_CHECKED apply to a string item.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    // Removes an entry (MF_BYPOSITION or MF_BYCOMMAND); a popup entry destroys its popup.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);

    UINT GetMenuItemCount() const;
    // The command ID at a position: 0 for a separator, UINT(-1) for a popup or no entry.
    UINT GetMenuItemID(int nPos) const;
    CMenu* GetSubMenu(int nPos) const;
    // The entry's text as given, '&' included; 0 and an empty string when there is no entry.
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // MF_CHECKED, MF_GRAYED | MF_DISABLED, MF_SEPARATOR, or MF_POPUP with the popup's entry
    // count in bits 8 to 15; UINT(-1) when there is no such entry.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // MF_CHECKED or MF_UNCHECKED (with MF_BYPOSITION or MF_BYCOMMAND); returns the previous
    // state, or UINT(-1) when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);

private:
    BOOL m_bTemporary = FALSE;
};

// A new menu bar built from menu lpMenuName (MAKEINTRESOURCE of its ID) of the program's
// resources (hInstance from AfxGetInstanceHandle()); null when there is no such menu.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);

// The status-bar prompt of a command: its string-table text up to the first line break.
CString AfxLoadCommandPrompt(UINT nID);

// void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
#define ON_WM_INITMENUPOPUP() \
    {WM_INITMENUPOPUP, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { AFX_THIS(p)->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), LOWORD(l), BOOL(HIWORD(l))); return 0; }},
