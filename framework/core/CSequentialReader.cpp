/*
 * Reads a regular file through a plain descriptor and reports failures through CFileException.
 * Open must succeed before Read or Seek, which otherwise fail with EBADF.
 */
#include "framework/core/CSequentialReader.h"

#include "framework/core/ReadFully.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
BOOL Fail(CFileException* pError, int nErrno, const CString& strName)
{
    CFileException::SetOsError(pError, nErrno, strName);
    return FALSE;
}
}

CSequentialReader::~CSequentialReader()
{
    Close();
}

BOOL CSequentialReader::Open(LPCTSTR pszFileName, CFileException* pError)
{
    Close();
    m_strFileName = pszFileName;
    const std::string path = m_strFileName.ToUtf8();
    int fd;
    // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse
    // it; O_NOCTTY keeps a terminal from becoming the controlling one.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(pError, errno, m_strFileName);
    // Zeroed so that the type test after a failed fstat sees no folder and yields EINVAL.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return Fail(pError, e, m_strFileName);
    }
    // Reads of a regular file never wait for O_NONBLOCK's sake, so it may stay set.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    return TRUE;
}

UINT CSequentialReader::Read(void* lpBuf, UINT nCount, CFileException* pError)
{
    if (m_fd < 0) {
        Fail(pError, EBADF, m_strFileName);
        return readFailed;
    }
    const ssize_t nDone = AfxReadFully(m_fd, lpBuf, nCount);
    // Errors need a value of their own, because 0 already means the end of the file.
    if (nDone < 0) {
        Fail(pError, errno, m_strFileName);
        return readFailed;
    }
    return UINT(nDone);
}

BOOL CSequentialReader::Seek(ULONGLONG nOffset, CFileException* pError)
{
    if (m_fd < 0) return Fail(pError, EBADF, m_strFileName);
    if (::lseek(m_fd, off_t(nOffset), SEEK_SET) < 0) return Fail(pError, errno, m_strFileName);
    return TRUE;
}

void CSequentialReader::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    // Marks the reader as closed, so a second Close does nothing.
    m_fd = -1;
}

ULONGLONG CSequentialReader::GetLength() const
{
    struct stat st;
    // Asked anew on each call, so the length follows a file that is still growing; 0 may also mean
    // closed or failed.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return ULONGLONG(st.st_size);
}
