#pragma once
// The program's string table: the resource script registers it, CString::LoadString reads it.

#include "framework/core/Types.h"

struct AFX_STRING_ENTRY {
    UINT nID;
    LPCWSTR pszText;
};

// Registers a table; entries of later tables win over earlier ones with the same ID.
void AfxRegisterStringTable(const AFX_STRING_ENTRY* pEntries, size_t nCount);
// The text of a string ID, or null when no table has it.
LPCWSTR AfxFindStringResource(UINT nID);
