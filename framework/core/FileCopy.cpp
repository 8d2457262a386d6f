#include "framework/core/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/sendfile.h>
#include <unistd.h>

void CCopyPace::Observe(UINT nBytes, std::chrono::nanoseconds elapsed)
{
    if (nBytes == 0) return;
    // What a whole slice would have taken at the speed this one went.
    const double dWhole = double(elapsed.count()) * m_nSlice / nBytes;
    if (dWhole < double(std::chrono::nanoseconds(growBelow).count())) {
        m_nSlice = std::min(FILECOPY_LARGEST_SLICE, m_nSlice * 2);
    } else if (dWhole > double(std::chrono::nanoseconds(shrinkAbove).count())) {
        const double dFits = m_nSlice * double(std::chrono::nanoseconds(targetTime).count()) / dWhole;
        m_nSlice = std::max(FILECOPY_BLOCK, UINT(dFits) / FILECOPY_BLOCK * FILECOPY_BLOCK);
    }
}

bool AfxIsCopyRefusal(int nErrno, bool bNothingMoved)
{
    switch (nErrno) {
    case EXDEV:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case EBADF: return true;
    case EPERM:
    case EACCES:
    case ENOTTY:
    case ETXTBSY: return bNothingMoved;
    default: return false;
    }
}

namespace {

// copy_file_range does not say which side failed: running out of room or size is the target's,
// anything else is put on the source.
bool IsTargetError(int nErrno)
{
    switch (nErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case ETXTBSY: return true;
    default: return false;
    }
}

void SetError(CFileException* pError, int nErrno, const CFile& file)
{
    CFileException::SetOsError(pError, nErrno, file.GetFilePath());
}

// Up to nWant bytes in the kernel. The count moved (possibly fewer, 0 at the end of the source or
// when the kernel declines), or -1 with errno set for a real failure.
ssize_t KernelCopy(int fdFrom, int fdTo, size_t nWant, bool bFirst, bool& bRefused)
{
    size_t nMoved = 0;
    while (nMoved < nWant) {
        ssize_t n = ::copy_file_range(fdFrom, nullptr, fdTo, nullptr, nWant - nMoved, 0);
        if (n > 0) {
            nMoved += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !AfxIsCopyRefusal(errno, bFirst && nMoved == 0)) return nMoved > 0 ? ssize_t(nMoved) : -1;
        // Declined, or 0: the end of the source or a file the kernel will not copy. The buffer
        // loop tells which, for the rest of this copy.
        bRefused = true;
        break;
    }
    return ssize_t(nMoved);
}

}  // namespace

BOOL CopyFileData(CFile& fileFrom, CFile& fileTo, ULONGLONG nCount, BYTE* pBuffer, CCopyPace& pace,
                  const FILECOPYSLICEPROC& onSlice, CFileException* pError)
{
    bool bKernel = true;
    ULONGLONG nLeft = nCount;
    while (nLeft > 0) {
        // A slice is whole blocks; the buffer loop's slice is one block, as the copy has always gone.
        UINT nWant = UINT(std::min<ULONGLONG>(nLeft, bKernel ? pace.GetSlice() : FILECOPY_BLOCK));
        UINT nMoved = 0;
        bool bEnd = false;
        if (bKernel) {
            bool bRefused = false;
            const auto tStart = std::chrono::steady_clock::now();
            ssize_t n = KernelCopy(fileFrom.m_hFile, fileTo.m_hFile, nWant, nLeft == nCount, bRefused);
            if (n > 0) pace.Observe(UINT(n), std::chrono::steady_clock::now() - tStart);
            if (n < 0) {
                const int nErrno = errno;
                SetError(pError, nErrno, IsTargetError(nErrno) ? fileTo : fileFrom);
                return FALSE;
            }
            nMoved = UINT(n);
            if (bRefused) bKernel = false;
            // Refused before a byte moved: the buffer loop starts with a slice of its own size.
            if (bRefused && nMoved == 0) continue;
            // Refused part-way: the buffer loop only completes the block the kernel was in, so the
            // state is tested again as soon as it would be on that path.
            if (bRefused) nWant = std::min(nWant, (nMoved + FILECOPY_BLOCK - 1) / FILECOPY_BLOCK * FILECOPY_BLOCK);
            // A real failure after part of a slice: the whole blocks that arrived are told, then the failure.
            if (!bRefused && nMoved < nWant) {
                const int nErrno = errno;
                if (nMoved >= FILECOPY_BLOCK) onSlice(nMoved - nMoved % FILECOPY_BLOCK);
                SetError(pError, nErrno, IsTargetError(nErrno) ? fileTo : fileFrom);
                return FALSE;
            }
        }
        // The buffer loop: the pair the kernel refused, or the rest of a slice where it stopped.
        while (!bKernel && nMoved < nWant) {
            const UINT nAsk = std::min(FILECOPY_BLOCK, nWant - nMoved);
            CFileException e;
            const UINT nRead = fileFrom.Read(pBuffer, nAsk, &e);
            if (nRead == CFile::readFailed || (nRead > 0 && !fileTo.Write(pBuffer, nRead, &e))) {
                if (nMoved >= FILECOPY_BLOCK) onSlice(nMoved - nMoved % FILECOPY_BLOCK);
                if (pError) *pError = e;
                return FALSE;
            }
            nMoved += nRead;
            if (nRead < nAsk) {
                bEnd = true;
                break;
            }
        }
        nLeft -= nMoved;
        if (nMoved > 0 && !onSlice(nMoved)) return TRUE;
        if (bEnd) break;
    }
    return TRUE;
}

namespace {
// How long a send waits for room in the stream before it asks its caller again.
constexpr int kStreamWaitMillis = 200;

// TRUE when the stream has room for a write (or a hang-up or an error, which the write then
// reports); FALSE when none came within the wait or a signal came.
bool StreamHasRoom(int nStream)
{
    pollfd wait{nStream, POLLOUT, 0};
    return ::poll(&wait, 1, kStreamWaitMillis) > 0;
}

// Writes all nCount bytes to the stream, waiting for room as it needs. FALSE with errno set when
// the write failed; with nErrno 0 when onSlice stopped it.
bool WriteAllToStream(int nStream, const BYTE* pData, size_t nCount, const FILECOPYSLICEPROC& onSlice, int& nErrno)
{
    nErrno = 0;
    while (nCount > 0) {
        const ssize_t n = ::write(nStream, pData, nCount);
        if (n > 0) {
            pData += n;
            nCount -= size_t(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            nErrno = errno;
            return false;
        }
        if (n == 0) {
            nErrno = EIO;
            return false;
        }
        if (!StreamHasRoom(nStream) && !onSlice(0)) return false;
    }
    return true;
}
}  // namespace

StreamSendEnd AfxSendFileToStream(CFile& file, int nStream, ULONGLONG nCount, BYTE* pBuffer,
                                  const FILECOPYSLICEPROC& onSlice, ULONGLONG& nSent, CFileException* pError,
                                  int& nStreamError)
{
    nSent = 0;
    nStreamError = 0;
    bool bKernel = true;
    while (nSent < nCount) {
        if (!StreamHasRoom(nStream)) {
            if (!onSlice(0)) return StreamSendEnd::stopped;
            continue;
        }
        const UINT nWant = UINT(std::min<ULONGLONG>(nCount - nSent, FILECOPY_BLOCK));
        if (bKernel) {
            const ssize_t n = ::sendfile(nStream, file.m_hFile, nullptr, nWant);
            if (n > 0) {
                nSent += ULONGLONG(n);
                if (!onSlice(UINT(n))) return StreamSendEnd::stopped;
                continue;
            }
            if (n == 0) return StreamSendEnd::endOfFile;
            if (errno == EINTR || errno == EAGAIN) {
                if (!onSlice(0)) return StreamSendEnd::stopped;
                continue;
            }
            // sendfile does not say which side failed, or the stream takes no splice (a terminal,
            // some devices): the buffer loop goes on from the same position and tells.
            bKernel = false;
            continue;
        }
        CFileException e;
        const UINT nRead = file.Read(pBuffer, nWant, &e);
        if (nRead == CFile::readFailed) {
            if (pError) *pError = e;
            return StreamSendEnd::fileFailed;
        }
        if (nRead == 0) return StreamSendEnd::endOfFile;
        int nErrno = 0;
        if (!WriteAllToStream(nStream, pBuffer, nRead, onSlice, nErrno)) {
            if (nErrno == 0) return StreamSendEnd::stopped;
            nStreamError = nErrno;
            return StreamSendEnd::streamFailed;
        }
        nSent += nRead;
        if (!onSlice(nRead)) return StreamSendEnd::stopped;
    }
    return StreamSendEnd::done;
}
