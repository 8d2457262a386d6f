#include "lang/CIniReader.h"

#include "framework/core/CStdioFile.h"
#include "framework/core/FileStatus.h"

namespace {
// A piece of the file is at most this many code units plus the terminator.
constexpr UINT LINE_BUFFER = 500;
}

BOOL CIniReader::Load()
{
    if (!AfxPathExists(m_strFilePath)) return FALSE;
    CStdioFile file;
    if (!file.Open(m_strFilePath)) {
        m_strError.Format(u"Unable to open file: \"%s\"!!", m_strFilePath);
        return FALSE;
    }

    WCHAR szLine[LINE_BUFFER];
    CString strSection;
    // The first code unit of the file is the byte-order mark, whatever it actually holds.
    BOOL bFirst = TRUE;
    while (file.ReadString(szLine, LINE_BUFFER)) {
        ParseLine(CString(bFirst ? szLine + 1 : szLine), strSection);
        bFirst = FALSE;
    }
    file.Close();
    return TRUE;
}

BOOL CIniReader::LoadWithAnyOf(const LPCWSTR* ppszSections, int nSections)
{
    // Read apart first, so that a file refused below adds nothing to what is held.
    CIniReader file;
    file.m_strFilePath = m_strFilePath;
    if (!file.Load()) {
        if (!file.m_strError.IsEmpty()) m_strError = file.m_strError;
        return FALSE;
    }
    BOOL bKnown = FALSE;
    for (int i = 0; i < nSections && !bKnown; ++i) bKnown = file.FindSection(ppszSections[i]) >= 0;
    if (!bKnown) {
        m_strError.Format(u"No known section in file: \"%s\"!!", m_strFilePath);
        return FALSE;
    }

    // In the file's order, so that new sections and keys land where Load would put them.
    for (size_t i = 0; i < file.m_sections.size(); ++i) {
        const CIniSection& section = file.m_sections[i];
        for (size_t j = 0; j < section.m_keys.size(); ++j) SetValue(file.m_sectionNames[i], section.m_keys[j], section.m_values[j]);
    }
    return TRUE;
}

void CIniReader::ParseLine(CString strLine, CString& strSection)
{
    // Only a piece that holds the whole CR LF loses it; a bare LF stays part of the line.
    if (strLine.Find(u"\r\n") >= 0) strLine = strLine.Left(strLine.GetLength() - 2);
    int nLength = strLine.GetLength();
    if (nLength == 0 || strLine[0] == u';') return;

    if (strLine[0] == u'[' && strLine[nLength - 1] == u']') {
        int nFirst = 0;
        while (nFirst < nLength && strLine[nFirst] == u'[') ++nFirst;
        int nEnd = nLength;
        while (nEnd > nFirst && strLine[nEnd - 1] == u']') --nEnd;
        strSection = strLine.Mid(nFirst, nEnd - nFirst);
        return;
    }

    // A line without '=' (a stray word, the tail of an over-long line) carries no entry.
    int nEqual = strLine.Find(u'=');
    if (nEqual < 0) return;
    SetValue(strSection, strLine.Left(nEqual), strLine.Mid(nEqual + 1));
}

CString CIniReader::GetValue(const CString& strSection, const CString& strKey)
{
    int nSection = FindSection(strSection);
    int nKey = FindKey(nSection, strKey);
    if (nSection == -1) {
        m_strError.Format(u"Unable to locate specified key: [%s]", strSection);
        return CString();
    }
    if (nKey == -1) {
        m_strError.Format(u"Unable to locate specified value: %s.", strKey);
        return CString();
    }
    return m_sections[size_t(nSection)].m_values[size_t(nKey)];
}

void CIniReader::SetValue(const CString& strSection, const CString& strKey, const CString& strValue)
{
    int nSection = FindSection(strSection);
    if (nSection == -1) {
        m_sectionNames.push_back(strSection);
        m_sections.emplace_back();
        nSection = int(m_sections.size()) - 1;
        m_sectionIndex.emplace(strSection.Str(), nSection);
    }
    CIniSection& section = m_sections[size_t(nSection)];
    int nKey = section.FindKey(strKey);
    if (nKey == -1) nKey = section.AddKey(strKey);
    section.m_values[size_t(nKey)] = strValue;
}

int CIniReader::FindSection(const CString& strName) const
{
    auto it = m_sectionIndex.find(strName.Str());
    return it == m_sectionIndex.end() ? -1 : it->second;
}

int CIniReader::FindKey(int nSection, const CString& strKey) const
{
    if (nSection < 0 || nSection >= int(m_sections.size())) return -1;
    return m_sections[size_t(nSection)].FindKey(strKey);
}
