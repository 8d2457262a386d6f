/*
 * Reads a regular file through a 4096-byte buffer and hands it out as 16-bit units, low byte
 * first. ReadString asks GetUnit for one unit at a time, and GetUnit calls Fill when fewer than
 * two unread bytes lie between m_nPos and m_nEnd. The end of the file and a read error are
 * remembered in flags that only Open clears, so after either one the file is not read again.
 */
#include "framework/core/CStdioFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CStdioFile::~CStdioFile()
{
    Close();
}

BOOL CStdioFile::Open(LPCTSTR pszFileName, CFileException* pError)
{
    Close();
    m_bError = FALSE;
    m_bEof = FALSE;
    m_nPos = m_nEnd = 0;
    std::string path = CString(pszFileName).ToUtf8();

    // Non-blocking, so that a pipe without a writer is refused below instead of hanging here.
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    int nErr = fd < 0 ? errno : 0;
    struct stat st;
    // The type is tested on the open descriptor, so it is that of the very file that will be read,
    // whatever the path names later.
    if (fd >= 0 && ::fstat(fd, &st) != 0) nErr = errno;
    else if (fd >= 0 && !S_ISREG(st.st_mode)) nErr = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (nErr != 0) {
        if (fd >= 0) ::close(fd);
        CFileException::SetOsError(pError, nErr, pszFileName);
        return FALSE;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_hFile = fd;
    return TRUE;
}

void CStdioFile::Close()
{
    if (m_hFile < 0) return;
    ::close(m_hFile);
    m_hFile = -1;
}

BOOL CStdioFile::Fill()
{
    // Keep a byte left over from a short read: a code unit may straddle two reads.
    UINT nKeep = m_nEnd - m_nPos;
    // GetUnit refills only with fewer than two bytes unread, so there is at most this one byte to
    // move.
    if (nKeep > 0) m_buf[0] = m_buf[m_nPos];
    m_nPos = 0;
    m_nEnd = nKeep;
    for (;;) {
        ssize_t n = ::read(m_hFile, m_buf + m_nEnd, sizeof m_buf - m_nEnd);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_bError = TRUE;
            return FALSE;
        }
        if (n == 0) {
            m_bEof = TRUE;
            return FALSE;
        }
        m_nEnd += UINT(n);
        return TRUE;
    }
}

BOOL CStdioFile::GetUnit(WCHAR* pch)
{
    // A loop, because a read may bring a single byte, which is still no whole unit.
    while (m_nEnd - m_nPos < 2) {
        if (m_hFile < 0 || m_bError || m_bEof || !Fill()) return FALSE;
    }
    *pch = WCHAR(m_buf[m_nPos] | (m_buf[m_nPos + 1] << 8));
    m_nPos += 2;
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (lpsz == nullptr || nMax < 2) return nullptr;
    UINT n = 0;
    WCHAR ch;
    while (n + 1 < nMax && GetUnit(&ch)) {
        lpsz[n++] = ch;
        if (ch == u'\n') break;
    }
    lpsz[n] = 0;
    if (m_bError || n == 0) return nullptr;
    return lpsz;
}
