/*
 * Repeats read, since one call may return less: 4 of 10 bytes leaves 6 to fetch at p + 4.
 */
#include "framework/core/ReadFully.h"

#include <cerrno>
#include <unistd.h>

ssize_t AfxReadFully(int fd, void* pBuf, size_t nCount)
{
    char* p = static_cast<char*>(pBuf);
    size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::read(fd, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The count of bytes already stored is lost.
            return -1;
        }
        if (n == 0) break;
        nDone += size_t(n);
    }
    return ssize_t(nDone);
}
