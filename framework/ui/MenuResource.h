#pragma once
// Menu resources: the resource script registers each menu as a table, LoadMenuW builds it.

#include "framework/ui/UserDefs.h"

#include <cstddef>

// One row of a menu table. Level 0 rows are the entries of the menu itself; an MF_POPUP row is
// followed by its own entries one level deeper. MF_SEPARATOR rows have no ID and no text.
struct AFX_MENU_ITEM {
    int nLevel;
    UINT nFlags;
    UINT nID;
    LPCWSTR pszText;
};

// Registers menu nID; the table must outlive the program's use of it.
void AfxRegisterMenu(UINT nID, const AFX_MENU_ITEM* pItems, size_t nCount);

// A new menu bar built from menu lpMenuName (MAKEINTRESOURCE of its ID) of the program's
// resources (hInstance from AfxGetInstanceHandle()); null when there is no such menu.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
