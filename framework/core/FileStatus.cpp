#include "framework/core/FileStatus.h"

#include "framework/core/CString.h"

#include <sys/stat.h>

BOOL AfxPathExists(LPCTSTR pszPath)
{
    return AfxGetFileKind(pszPath) != AFX_FILE_MISSING;
}

AFX_FILE_KIND AfxGetFileKind(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == 0) return AFX_FILE_MISSING;
    struct stat st;
    if (::stat(CString(pszPath).ToUtf8().c_str(), &st) != 0) return AFX_FILE_MISSING;
    if (S_ISREG(st.st_mode)) return AFX_FILE_REGULAR;
    if (S_ISDIR(st.st_mode)) return AFX_FILE_DIRECTORY;
    return AFX_FILE_SPECIAL;
}
