#pragma once
// The calling thread's last error code, as the kernel functions of this layer leave it.
// ERROR_SUCCESS and ERROR_ALREADY_EXISTS come with Types.h.

#include "framework/core/Types.h"

constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
