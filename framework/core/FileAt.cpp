/*
 * Reads, writes and copies at offsets given by the caller; of these functions only AfxSeekFile
 * moves a file's position. The transfer loops count finished bytes in nDone, go on from there
 * after a partial transfer and repeat a call that a signal interrupted. AfxCopyAt tries the kernel
 * first and, once that declines, finishes the rest through AfxReadAt and AfxWriteAt.
 */
#include "framework/core/FileAt.h"

#include "framework/core/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
void SetError(CFileException* pError, int nErrno, const CFile& file)
{
    CFileException::SetOsError(pError, nErrno, file.GetFilePath());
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
        // A write that moves nothing sets no errno and could repeat forever, so it is reported as
        // a full disk.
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

UINT AfxCopyAt(CFile& fileFrom, ULONGLONG nFrom, CFile& fileTo, ULONGLONG nTo, UINT nCount, BYTE* pBuffer,
               UINT nBuffer, BOOL& bKernel, CFileException* pError)
{
    UINT nDone = 0;
    while (bKernel && nDone < nCount) {
        // The kernel advances these local offsets instead of the files' own positions.
        off_t nIn = off_t(nFrom + nDone), nOut = off_t(nTo + nDone);
        const ssize_t n = ::copy_file_range(fileFrom.m_hFile, &nIn, fileTo.m_hFile, &nOut, nCount - nDone, 0);
        if (n < 0 && errno == EINTR) continue;
        // Some codes, EPERM among them, count as a refusal only while this call has copied
        // nothing; later they are real errors.
        if (n < 0 && AfxIsCopyRefusal(errno, nDone == 0)) {
            bKernel = FALSE;
            break;
        }
        if (n < 0) {
            // The kernel does not say which side failed: running out of room or size is the target's.
            const int nErrno = errno;
            SetError(pError, nErrno, nErrno == ENOSPC || nErrno == EFBIG || nErrno == EDQUOT ? fileTo : fileFrom);
            return CFile::readFailed;
        }
        // Zero is taken as the end of the source, so the buffer loop is not tried.
        if (n == 0) return nDone;
        nDone += UINT(n);
    }
    while (nDone < nCount) {
        const UINT nWant = std::min(nBuffer, nCount - nDone);
        const UINT nRead = AfxReadAt(fileFrom, pBuffer, nWant, nFrom + nDone, pError);
        if (nRead == CFile::readFailed) return CFile::readFailed;
        if (nRead > 0 && !AfxWriteAt(fileTo, pBuffer, nRead, nTo + nDone, pError)) return CFile::readFailed;
        nDone += nRead;
        // AfxReadAt falls short only at the end of the source, so there is nothing more to ask
        // for.
        if (nRead < nWant) break;
    }
    return nDone;
}
