#pragma once
// Menu resources: the resource script registers each menu as a table; LoadMenuW (CMenu.h)
// builds a menu from it.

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
// The table of menu nID and its row count in *pnCount; null when there is no such menu.
const AFX_MENU_ITEM* AfxFindMenuResource(UINT nID, size_t* pnCount);
