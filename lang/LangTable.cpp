#include "lang/LangTable.h"

#include "framework/core/ModuleFile.h"

#include <vector>

const LANGENTRY g_langTable[LANG_COUNT] = {
    {u"ENG", ID_LANG_ENG, u"1000"},
    {u"CHS", ID_LANG_CHS, u"1001"},
    {u"CHT", ID_LANG_CHT, u"1002"},
    {u"JAP", ID_LANG_JAP, u"1003"},
};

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
    if (nLength == 0 || nLength >= AFX_MAX_PATH) return FALSE;
    CString strModule(buf.data(), int(nLength));
    int nSlash = strModule.ReverseFind(u'/');
    if (nSlash < 0) return FALSE;

    strPath = strModule.Left(nSlash + 1);
    strPath.AppendFormat(u"Lang/%s.lang", strCode);
    return TRUE;
}
