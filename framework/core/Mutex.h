#pragma once
// Named mutexes shared by the processes of one user. A mutex is a lock file named after it in
// $XDG_RUNTIME_DIR (or a private folder of the user under /tmp), locked with flock for as long
// as the creating handle is open; the kernel drops the lock when the process ends, however it
// ends, so a crashed process leaves nothing behind.

#include "framework/core/LastError.h"

#include <string>

using HANDLE = void*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Creates the mutex, or opens it when it exists already: then the handle is valid and
// GetLastError() is ERROR_ALREADY_EXISTS, and that handle does not keep the mutex alive.
// Otherwise GetLastError() is ERROR_SUCCESS. Null, with the error set, when the lock folder or
// file cannot be used. A name is required; bInitialOwner and the attributes change nothing, as
// ownership between threads is not modelled.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);

// The path of another object named lpName beside the mutexes' lock files (the lock file's own is
// the name with ".lock"): the same folder and file name, ending in pszSuffix. Empty when there is
// no usable folder.
std::string AfxNamedObjectPath(LPCWSTR lpName, const char* pszSuffix);

// Closes a handle from CreateMutexW; the mutex ends with the last handle that held it.
BOOL CloseHandle(HANDLE hObject);
