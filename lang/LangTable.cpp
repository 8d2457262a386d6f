/*
 * Maps language codes and system language IDs to rows of one fixed table, and turns a code into
 * the path of its language file. A row found by either lookup indexes g_langTable, whose code then
 * goes to BuildLangFilePath. That function checks the code before it asks for the executable's
 * location.
 */
#include "lang/LangTable.h"

#include "framework/core/ModuleFile.h"

#include <vector>

namespace {
// The rows of g_langTable.
constexpr int ROW_ENG = 0, ROW_CHS = 1, ROW_CHT = 2, ROW_JAP = 3;
}

const LANGENTRY g_langTable[LANG_COUNT] = {
    {u"ENG", ID_LANG_ENG, u"1000", 0x0409},
    {u"CHS", ID_LANG_CHS, u"1001", 0x0804},
    {u"CHT", ID_LANG_CHT, u"1002", 0x0404},
    {u"JAP", ID_LANG_JAP, u"1003", 0x0411},
};

int FindLanguage(const CString& strCode)
{
    for (int i = 0; i < LANG_COUNT; ++i)
        if (strCode == g_langTable[i].szCode) return i;
    return LANG_NONE;
}

int LanguageOfLangID(LANGID lgid)
{
    // 0x0404 has sublanguage 1 and gives ROW_CHT; 0x0C04 has sublanguage 3 and gives ROW_CHS.
    if (PRIMARYLANGID(lgid) == LANG_CHINESE) return SUBLANGID(lgid) == SUBLANG_CHINESE_TRADITIONAL ? ROW_CHT : ROW_CHS;
    if (PRIMARYLANGID(lgid) == LANG_JAPANESE) return ROW_JAP;
    return ROW_ENG;
}

const LPCWSTR g_langSections[LANG_SECTION_COUNT] = {
    u"Application", u"File Menu", u"Setting Menu", u"Lang Menu", u"Help Menu",
    u"Doc Comminute Dialog", u"Doc Merge Dialog", u"General Message", u"About Dialog",
};

namespace {
// The code comes from the user's settings, which anyone can edit: it must not lead elsewhere.
BOOL IsPlainCode(const CString& strCode)
{
    return !strCode.IsEmpty() && strCode.Find(u'/') < 0 && strCode.Find(u'\\') < 0 && strCode.Find(u"..") < 0;
}
}

BOOL BuildLangFilePath(const CString& strCode, CString& strPath)
{
    strPath.Empty();
    if (!IsPlainCode(strCode)) return FALSE;

    std::vector<WCHAR> buf(AFX_MAX_PATH);
    DWORD nLength = GetModuleFileNameW(nullptr, buf.data(), AFX_MAX_PATH);
    // A result that fills the whole buffer means the path was cut short.
    if (nLength == 0 || nLength >= AFX_MAX_PATH) return FALSE;
    CString strModule(buf.data(), int(nLength));
    int nSlash = strModule.ReverseFind(u'/');
    if (nSlash < 0) return FALSE;

    // Keeping the slash turns "/opt/app/run" and "CHS" into "/opt/app/Lang/CHS.lang".
    strPath = strModule.Left(nSlash + 1);
    strPath.AppendFormat(u"Lang/%s.lang", strCode);
    return TRUE;
}
