#include "framework/core/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void SetError(CFileException* pError, int nErrno, const CString& strName)
{
    if (pError) *pError = CFileException(CFileException::OsErrorToException(nErrno), nErrno, strName);
}
}

CFile::CFile(LPCTSTR pszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(pszFileName, nOpenFlags, &e)) throw e;
}

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError)
{
    Close();
    m_strFileName = pszFileName;
    std::string path = m_strFileName.ToUtf8();

    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    if (nOpenFlags & modeCreate) flags |= O_CREAT;

    int fd;
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    // Only a regular file is locked and has a length to cut. A device (a name linked to
    // /dev/full) is shared by everyone and opened as O_TRUNC would open it; its own errors
    // show on the first write.
    struct stat st;
    bool bRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Lock before truncating, so that a file held by someone else is refused, not emptied.
    if (bRegular && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        SetError(pError, e == EINTR ? EWOULDBLOCK : e, m_strFileName);
        return FALSE;
    }
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && bRegular && ::ftruncate(fd, 0) != 0) {
        int e = errno;
        ::close(fd);
        SetError(pError, e, m_strFileName);
        return FALSE;
    }
    if ((nOpenFlags & 3) == modeRead) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_hFile = fd;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) {
        SetError(pError, EBADF, m_strFileName);
        return readFailed;
    }
    char* p = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::read(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(pError, errno, m_strFileName);
            return readFailed;
        }
        if (n == 0) break;
        nDone += UINT(n);
    }
    return nDone;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) {
        SetError(pError, EBADF, m_strFileName);
        return FALSE;
    }
    const char* p = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = ::write(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(pError, errno, m_strFileName);
            return FALSE;
        }
        nDone += UINT(n);
    }
    return TRUE;
}

BOOL CFile::Close(CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) return TRUE;
    int r = ::close(m_hFile);
    m_hFile = HFILE_INVALID;
    if (r != 0 && errno != EINTR) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    return TRUE;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(m_hFile, &size) ? ULONGLONG(size.QuadPart) : 0;
}

CString CFile::GetFileName() const
{
    int nSlash = m_strFileName.ReverseFind(u'/');
    return m_strFileName.Mid(nSlash + 1);
}

BOOL GetFileSizeEx(HFILE hFile, LARGE_INTEGER* pFileSize)
{
    struct stat st;
    if (hFile == HFILE_INVALID || ::fstat(hFile, &st) != 0) return FALSE;
    pFileSize->QuadPart = LONGLONG(st.st_size);
    return TRUE;
}
