/*
 * Finds keys by hash and appends new ones, keeping values, keys and index in step; AddKey expects
 * an unheld key.
 */
#include "lang/CIniSection.h"

int CIniSection::FindKey(const CString& strKey) const
{
    auto it = m_keyIndex.find(strKey.Str());
    return it == m_keyIndex.end() ? -1 : it->second;
}

int CIniSection::AddKey(const CString& strKey)
{
    m_values.emplace_back();
    m_keys.push_back(strKey);
    int nKey = int(m_keys.size()) - 1;
    m_keyIndex.emplace(strKey.Str(), nKey);
    return nKey;
}
