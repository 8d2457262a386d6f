#include "lang/CIniSection.h"

int CIniSection::FindKey(const CString& strKey) const
{
    for (size_t j = 0; j < m_keys.size(); ++j)
        if (m_keys[j] == strKey) return int(j);
    return -1;
}

int CIniSection::AddKey(const CString& strKey)
{
    m_values.emplace_back();
    m_keys.push_back(strKey);
    return int(m_keys.size()) - 1;
}
