/*
 * Translates errno values into a cause, and a cause into a sentence for the user. FromOsError
 * joins the mapping of OsErrorToException to the raw number and the file name, and SetOsError
 * stores that result for callers that report failure by return value. GetErrorMessage works from
 * the cause alone, while GetOsErrorText works from the raw number, so one object can give both
 * accounts of a failure.
 */
#include "framework/core/CFileException.h"

#include <cerrno>
#include <cstring>

int CFileException::OsErrorToException(LONG lOsError)
{
    // Causes such as notRegularFile, alreadyExists and inUse are not reachable from here; code
    // that knows the situation builds them itself, as CFolder does. EEXIST, for one, ends in
    // genericException.
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO:
    case ENXIO: return hardIO;
    // On Linux EAGAIN has the same value, so it takes this case too.
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK:
    case EDEADLK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
    }
}

CFileException CFileException::FromOsError(LONG lOsError, LPCWSTR pszFileName)
{
    return CFileException(OsErrorToException(lOsError), lOsError, pszFileName);
}

void CFileException::SetOsError(CFileException* pError, LONG lOsError, LPCWSTR pszFileName)
{
    // A null pError means that the caller does not want the reason.
    if (pError) *pError = FromOsError(lOsError, pszFileName);
}

CString CFileException::GetErrorMessage() const
{
    LPCWSTR pszTemplate;
    switch (m_cause) {
    case none: pszTemplate = u"No error occurred."; break;
    case fileNotFound: pszTemplate = u"%1 was not found."; break;
    case badPath: pszTemplate = u"%1 contains an invalid path."; break;
    case tooManyOpenFiles: pszTemplate = u"%1 could not be opened because there are too many open files."; break;
    case accessDenied: pszTemplate = u"Access to %1 was denied."; break;
    case invalidFile: pszTemplate = u"An invalid file handle was associated with %1."; break;
    case removeCurrentDir: pszTemplate = u"%1 could not be removed because it is the current directory."; break;
    case directoryFull: pszTemplate = u"%1 could not be created because the directory is full."; break;
    case badSeek: pszTemplate = u"Seek failed on %1"; break;
    case hardIO: pszTemplate = u"A hardware I/O error was reported while accessing %1."; break;
    case sharingViolation: pszTemplate = u"A sharing violation occurred while accessing %1."; break;
    case lockViolation: pszTemplate = u"A locking violation occurred while accessing %1."; break;
    case diskFull: pszTemplate = u"Disk full while accessing %1."; break;
    case endOfFile: pszTemplate = u"An attempt was made to access %1 past its end."; break;
    case notRegularFile: pszTemplate = u"%1 is not a regular file."; break;
    case symbolicLink: pszTemplate = u"%1 is a symbolic link, which is not followed here."; break;
    case alreadyExists: pszTemplate = u"%1 already exists and is not replaced."; break;
    case inUse: pszTemplate = u"%1 is in use by another run."; break;
    case nameTooLong: pszTemplate = u"%1 would be a longer name than the file system allows."; break;
    default: pszTemplate = u"An unexpected error occurred while accessing %1."; break;
    }
    CString strTemplate;
    // A cause outside the enum is looked up as genericException. For diskFull, which is 13, the ID
    // is 61260 + 13 = 61273; if no such string loads, the built-in sentence is used.
    if (!strTemplate.LoadString(AFX_IDP_FILE_FIRST + UINT(m_cause < 0 || m_cause > nameTooLong ? genericException : m_cause)))
        strTemplate = pszTemplate;
    CString strName = m_strFileName.IsEmpty() ? CString(u"an unnamed file") : m_strFileName;
    int nAt = strTemplate.Find(u"%1");
    if (nAt < 0) return strTemplate;
    // Only the first %1 is replaced, and the name is joined in rather than formatted, so a percent
    // sign in a file name stays as it is.
    return strTemplate.Left(nAt) + strName + strTemplate.Mid(nAt + 2);
}

CString CFileException::GetOsErrorText() const
{
    char buf[256];
    // The GNU strerror_r returns its text, which may or may not be buf.
    const char* psz = strerror_r(int(m_lOsError), buf, sizeof buf);
    return CString::FromUtf8(psz);
}
