/*
 * Answers questions about a path with stat, lstat and pathconf, converting it to UTF-8 first.
 */
#include "framework/core/FileStatus.h"

#include "framework/core/CString.h"

#include <sys/stat.h>
#include <unistd.h>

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

BOOL AfxIsSymbolicLink(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == 0) return FALSE;
    struct stat st;
    return ::lstat(CString(pszPath).ToUtf8().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

UINT AfxGetNameMax(LPCTSTR pszFolder)
{
    // A null or empty folder means the current one, since pathconf needs some path to ask about.
    const std::string path = pszFolder && *pszFolder ? CString(pszFolder).ToUtf8() : std::string(".");
    const long nMax = ::pathconf(path.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for a failure and for "no limit", so either ends as 255.
    return nMax > 0 ? UINT(nMax) : 255;
}
