#pragma once
// The program's string table: the resource script registers it, CString::LoadString reads it.

#include "framework/core/Types.h"

#include <string>
#include <vector>

struct AFX_STRING_ENTRY {
    UINT nID;
    LPCWSTR pszText;
};

// Registers a table; entries of later tables win over earlier ones with the same ID.
void AfxRegisterStringTable(const AFX_STRING_ENTRY* pEntries, size_t nCount);
// The text of a string ID, or null when no table has it. Ignores the local texts below.
LPCWSTR AfxFindStringResource(UINT nID);

// Texts of the interface language that take the place of the tables' texts of the same IDs, until
// the next call; an ID they leave out keeps the tables' text. An empty list removes them all.
struct AFX_LOCAL_STRING {
    UINT nID;
    std::u16string strText;
};
void AfxSetLocalStrings(std::vector<AFX_LOCAL_STRING> strings);
// The text of a string ID as the program shows it: the local text, else the tables'. FALSE, and
// strText empty, when neither has it. Copies under the lock, so any thread may call it.
BOOL AfxLoadStringResource(UINT nID, std::u16string& strText);
