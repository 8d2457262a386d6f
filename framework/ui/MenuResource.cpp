#include "framework/ui/MenuResource.h"

#include "framework/ui/CMenu.h"
#include "framework/ui/InstanceHandle.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex g_lock;

std::map<UINT, std::pair<const AFX_MENU_ITEM*, size_t>>& Menus()
{
    static std::map<UINT, std::pair<const AFX_MENU_ITEM*, size_t>> menus;
    return menus;
}

// Appends the rows of one level from nRow on; returns the first row past them.
size_t AppendLevel(CMenu& menu, const AFX_MENU_ITEM* pItems, size_t nCount, size_t nRow, int nLevel)
{
    while (nRow < nCount && pItems[nRow].nLevel == nLevel) {
        const AFX_MENU_ITEM& item = pItems[nRow];
        if (item.nFlags & MF_POPUP) {
            CMenu popup;
            popup.CreatePopupMenu();
            nRow = AppendLevel(popup, pItems, nCount, nRow + 1, nLevel + 1);
            menu.AppendMenu(item.nFlags, reinterpret_cast<UINT_PTR>(popup.Detach()), item.pszText);
        } else {
            menu.AppendMenu(item.nFlags, item.nID, item.pszText);
            ++nRow;
        }
    }
    return nRow;
}

}  // namespace

void AfxRegisterMenu(UINT nID, const AFX_MENU_ITEM* pItems, size_t nCount)
{
    std::lock_guard guard(g_lock);
    Menus()[nID] = {pItems, nCount};
}

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName)
{
    if (hInstance != AfxGetInstanceHandle() || !IS_INTRESOURCE(lpMenuName)) return nullptr;
    std::pair<const AFX_MENU_ITEM*, size_t> table;
    {
        std::lock_guard guard(g_lock);
        auto it = Menus().find(UINT(reinterpret_cast<std::uintptr_t>(lpMenuName)));
        if (it == Menus().end()) return nullptr;
        table = it->second;
    }
    CMenu menu;
    menu.CreateMenu();
    AppendLevel(menu, table.first, table.second, 0, 0);
    return menu.Detach();
}
