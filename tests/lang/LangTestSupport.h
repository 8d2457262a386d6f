#pragma once
// Helpers for the localisation tests: UTF-16 LE file images and a readable dump of a reader.

#include "lang/CIniReader.h"

#include <array>
#include <string>
#include <vector>

constexpr char16_t BOM = u'\uFEFF';

// The code units as UTF-16 LE bytes.
inline std::vector<unsigned char> Utf16Le(const std::u16string& units)
{
    std::vector<unsigned char> bytes;
    for (char16_t u : units) {
        bytes.push_back((unsigned char)(u & 0xFF));
        bytes.push_back((unsigned char)(u >> 8));
    }
    return bytes;
}

inline std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string U8(const std::u16string& s) { return CString(s).ToUtf8(); }

using Entry = std::array<std::string, 3>;  // section, key, value (UTF-8, for readable failures)

// Everything the reader holds, in its storage order.
inline std::vector<Entry> Dump(const CIniReader& reader)
{
    std::vector<Entry> entries;
    for (int i = 0; i < reader.GetSectionCount(); ++i) {
        const CIniSection& section = reader.GetSection(i);
        for (size_t j = 0; j < section.m_keys.size(); ++j)
            entries.push_back({reader.GetSectionName(i).ToUtf8(), section.m_keys[j].ToUtf8(), section.m_values[j].ToUtf8()});
    }
    return entries;
}
