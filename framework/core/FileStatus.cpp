#include "framework/core/FileStatus.h"

#include "framework/core/CString.h"

#include <sys/stat.h>

BOOL AfxPathExists(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == 0) return FALSE;
    struct stat st;
    return ::stat(CString(pszPath).ToUtf8().c_str(), &st) == 0;
}

BOOL AfxIsRegularFile(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == 0) return FALSE;
    struct stat st;
    return ::stat(CString(pszPath).ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
