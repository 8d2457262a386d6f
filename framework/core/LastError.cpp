/*
 * Keeps one error code per thread, so reads and writes need no lock.
 */
#include "framework/core/LastError.h"

namespace {
thread_local DWORD t_dwLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_dwLastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_dwLastError = dwErrCode;
}
