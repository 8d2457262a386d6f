#pragma once
// The read loop every file class shares.

#include <cstddef>
#include <sys/types.h>

// Reads from fd until nCount bytes are in, the end of the file, or an error; a signal does not cut
// it short. The bytes read, or -1 with errno set.
ssize_t AfxReadFully(int fd, void* pBuf, size_t nCount);
