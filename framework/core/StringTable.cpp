#include "framework/core/StringTable.h"

#include <map>
#include <mutex>

namespace {
std::map<UINT, LPCWSTR>& Table()
{
    static std::map<UINT, LPCWSTR> table;
    return table;
}
std::mutex g_tableLock;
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
