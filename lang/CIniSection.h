#pragma once
// One section of an INI text: its keys, in the order each first appeared, and their values.

#include "framework/core/CString.h"

#include <string>
#include <unordered_map>
#include <vector>

class CIniSection {
public:
    // Index of exactly this key (case-sensitive, whole string), or -1.
    int FindKey(const CString& strKey) const;
    // Appends the key with an empty value and returns its index.
    int AddKey(const CString& strKey);

    std::vector<CString> m_values;  // m_values[j] is the value of m_keys[j]
    std::vector<CString> m_keys;

private:
    // Key to its index in m_keys, so that a file of many keys loads in linear time.
    std::unordered_map<std::u16string, int> m_keyIndex;
};
