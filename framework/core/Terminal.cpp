/*
 * Terminal queries and raw stream input and output on file descriptors, with failures reported as
 * errno values rather than exceptions.
 */
#include "framework/core/Terminal.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

BOOL AfxIsTerminal(int nStream)
{
    return ::isatty(nStream) == 1;
}

int AfxTerminalWidth(int nStream)
{
    struct winsize size {};
    if (::ioctl(nStream, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

BOOL AfxLocaleIsUtf8()
{
    // A locale object of its own: the process's locale stays "C" for every other purpose.
    static const BOOL s_bUtf8 = [] {
        locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
        // The environment may name a locale that is not installed; that counts as not UTF-8.
        if (locale == locale_t(0)) return FALSE;
        const BOOL bUtf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
        ::freelocale(locale);
        return bUtf8;
    }();
    // Worked out once per process, so later changes to the environment go unnoticed.
    return s_bUtf8;
}

int AfxWriteStream(int nStream, const char* pData, size_t nCount)
{
    while (nCount > 0) {
        ssize_t n = ::write(nStream, pData, nCount);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing without an error would otherwise repeat this loop forever.
        if (n == 0) return EIO;
        pData += n;
        nCount -= size_t(n);
    }
    return 0;
}

long long AfxReadStream(int nStream, void* pData, size_t nCount, int nWaitMillis, int& nError)
{
    pollfd wait{nStream, POLLIN, 0};
    // A negative nWaitMillis waits without limit, though a signal still ends the wait.
    const int nReady = ::poll(&wait, 1, nWaitMillis);
    if (nReady < 0 && errno != EINTR) {
        nError = errno;
        return -1;
    }
    // Zero is a timeout and a negative value here can only be EINTR; both let the caller look
    // around and call again.
    if (nReady <= 0) return STREAM_WAITED;
    // Ready also means the end, a hang-up or an error, which the read itself tells apart.
    const ssize_t n = ::read(nStream, pData, nCount);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return STREAM_WAITED;
    if (n < 0) {
        nError = errno;
        return -1;
    }
    // 0 means the end of the input.
    return n;
}
