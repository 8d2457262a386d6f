#pragma once
// Reads an INI-syntax UTF-16 LE text file into memory and answers lookups by section and key.
// Names and values are kept exactly as they stand in the file; matching is case-sensitive.

#include "lang/CIniSection.h"

#include "framework/core/CString.h"

#include <string>
#include <unordered_map>
#include <vector>

class CIniReader {
public:
    CIniReader() = default;

    void SetFilePath(const CString& strPath) { m_strFilePath = strPath; }
    CString GetFilePath() const { return m_strFilePath; }

    // Adds the entries of the file named by the path to what is already held (later values win).
    // FALSE when the path names nothing, or names something that cannot be opened (m_strError
    // then says so); TRUE otherwise, also when a read error ends the file early.
    BOOL Load();
    // Load, for a file that must give an entry to at least one of the nSections sections named:
    // a file that gives none (bytes of another kind, text in another encoding, an empty file) is
    // not taken: FALSE, nothing held changes, and m_strError says so.
    BOOL LoadWithAnyOf(const LPCWSTR* ppszSections, int nSections);

    // The value of the key in the section, or the empty string (and m_strError) when either is
    // not held.
    CString GetValue(const CString& strSection, const CString& strKey);
    // Adds the section and the key when they are new, then stores the value.
    void SetValue(const CString& strSection, const CString& strKey, const CString& strValue);

    // Index of exactly this section name, or -1.
    int FindSection(const CString& strName) const;
    // Index of exactly this key in section nSection, or -1 (also when nSection is -1).
    int FindKey(int nSection, const CString& strKey) const;

    // The most recent failure of Load or GetValue; a success never clears it.
    CString GetError() const { return m_strError; }

    // What is held, in the order each section first appeared (nSection in 0..count-1).
    int GetSectionCount() const { return int(m_sections.size()); }
    CString GetSectionName(int nSection) const { return m_sectionNames[size_t(nSection)]; }
    const CIniSection& GetSection(int nSection) const { return m_sections[size_t(nSection)]; }

private:
    void ParseLine(CString strLine, CString& strSection);

    std::vector<CIniSection> m_sections;
    std::vector<CString> m_sectionNames;  // m_sectionNames[i] names m_sections[i]
    std::unordered_map<std::u16string, int> m_sectionIndex;  // name to its index, for linear loads
    CString m_strFilePath;
    CString m_strError;
};
