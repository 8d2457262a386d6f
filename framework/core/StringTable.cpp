/*
 * Keeps two maps by string ID under one lock: registered tables, held as pointers, and local
 * texts, held as copies. A lookup for display tries the local map first.
 */
#include "framework/core/StringTable.h"

#include <map>
#include <mutex>

namespace {
std::map<UINT, LPCWSTR>& Table()
{
    // Built on first use, so a table may be registered even during static initialisation.
    static std::map<UINT, LPCWSTR> table;
    return table;
}
std::map<UINT, std::u16string>& LocalTable()
{
    static std::map<UINT, std::u16string> table;
    return table;
}
std::mutex g_tableLock;
}

void AfxSetLocalStrings(std::vector<AFX_LOCAL_STRING> strings)
{
    std::lock_guard lock(g_tableLock);
    // The new list replaces the old one whole; for an ID listed twice the last text stays.
    LocalTable().clear();
    for (AFX_LOCAL_STRING& s : strings) LocalTable()[s.nID] = std::move(s.strText);
}

BOOL AfxLoadStringResource(UINT nID, std::u16string& strText)
{
    std::lock_guard lock(g_tableLock);
    if (auto it = LocalTable().find(nID); it != LocalTable().end()) {
        strText = it->second;
        return TRUE;
    }
    auto it = Table().find(nID);
    if (it == Table().end()) {
        strText.clear();
        return FALSE;
    }
    strText = it->second;
    return TRUE;
}

void AfxRegisterStringTable(const AFX_STRING_ENTRY* pEntries, size_t nCount)
{
    std::lock_guard lock(g_tableLock);
    for (size_t i = 0; i < nCount; ++i)
        Table()[pEntries[i].nID] = pEntries[i].pszText;
}

LPCWSTR AfxFindStringResource(UINT nID)
{
    std::lock_guard lock(g_tableLock);
    auto it = Table().find(nID);
    return it == Table().end() ? nullptr : it->second;
}
