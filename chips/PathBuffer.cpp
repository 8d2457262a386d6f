/*
 * Moves paths between strings and the fixed buffers, checking the length before any copy.
 */
#include "chips/PathBuffer.h"

#include <algorithm>

BOOL PathFitsBuffer(const CString& strPath)
{
    // Strictly less, which leaves one unit for the terminator.
    return UINT(strPath.GetLength()) < AFX_MAX_PATH && strPath.Find(u'\0') < 0;
}

BOOL CopyToPathBuffer(WCHAR (&szBuffer)[AFX_MAX_PATH], const CString& strPath)
{
    if (!PathFitsBuffer(strPath)) return FALSE;
    std::copy_n(strPath.GetString(), strPath.GetLength() + 1, szBuffer);
    return TRUE;
}

CString PathFromBuffer(const WCHAR (&szBuffer)[AFX_MAX_PATH])
{
    // With no terminator, pEnd is the buffer's end and all of it is taken.
    const WCHAR* pEnd = std::find(szBuffer, szBuffer + AFX_MAX_PATH, u'\0');
    return CString(std::u16string_view(szBuffer, size_t(pEnd - szBuffer)));
}
