/*
 * Maps menu IDs to registered tables and their row counts under a mutex; the rows are not copied,
 * only pointed to.
 */
#include "framework/ui/MenuResource.h"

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

}  // namespace

void AfxRegisterMenu(UINT nID, const AFX_MENU_ITEM* pItems, size_t nCount)
{
    std::lock_guard guard(g_lock);
    Menus()[nID] = {pItems, nCount};
}

const AFX_MENU_ITEM* AfxFindMenuResource(UINT nID, size_t* pnCount)
{
    std::lock_guard guard(g_lock);
    auto it = Menus().find(nID);
    // The count is written only for a menu that is found; otherwise the caller's value stays
    // untouched.
    if (it == Menus().end()) return nullptr;
    *pnCount = it->second.second;
    return it->second.first;
}
