#include "framework/core/FileAt.h"

#include <cerrno>
#include <unistd.h>

namespace {
void SetError(CFileException* pError, int nErrno, const CFile& file)
{
    if (pError) *pError = CFileException(CFileException::OsErrorToException(nErrno), nErrno, file.GetFilePath());
}
}

UINT AfxReadAt(CFile& file, void* pBuf, UINT nCount, ULONGLONG nOffset, CFileException* pError)
{
    UINT nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::pread(file.m_hFile, static_cast<BYTE*>(pBuf) + nDone, nCount - nDone, off_t(nOffset + nDone));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(pError, errno, file);
            return CFile::readFailed;
        }
        if (n == 0) break;
        nDone += UINT(n);
    }
    return nDone;
}

BOOL AfxWriteAt(CFile& file, const void* pBuf, UINT nCount, ULONGLONG nOffset, CFileException* pError)
{
    UINT nDone = 0;
    while (nDone < nCount) {
        const ssize_t n =
            ::pwrite(file.m_hFile, static_cast<const BYTE*>(pBuf) + nDone, nCount - nDone, off_t(nOffset + nDone));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetError(pError, n < 0 ? errno : ENOSPC, file);
            return FALSE;
        }
        nDone += UINT(n);
    }
    return TRUE;
}

BOOL AfxSeekFile(CFile& file, ULONGLONG nOffset, CFileException* pError)
{
    if (::lseek(file.m_hFile, off_t(nOffset), SEEK_SET) >= 0) return TRUE;
    SetError(pError, errno, file);
    return FALSE;
}
