#include "framework/core/Terminal.h"

#include <cerrno>
#include <unistd.h>

BOOL AfxIsTerminal(int nStream)
{
    return ::isatty(nStream) == 1;
}

void AfxWriteStream(int nStream, const char* pData, size_t nCount)
{
    while (nCount > 0) {
        ssize_t n = ::write(nStream, pData, nCount);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        pData += n;
        nCount -= size_t(n);
    }
}
