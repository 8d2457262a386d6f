/*
 * Finds the executable's path, from a hook when one is set and gives a path, otherwise from
 * /proc/self/exe, and copies it out.
 */
#include "framework/core/ModuleFile.h"

#include "framework/core/CString.h"
#include "framework/core/CoreTestHooks.h"

#include <climits>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {
std::mutex g_lock;
AFX_MODULE_FILE_HOOK g_hook;
}

void AfxSetModuleFileHook(AFX_MODULE_FILE_HOOK hook)
{
    std::lock_guard guard(g_lock);
    g_hook = std::move(hook);
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr || lpFilename == nullptr || nSize == 0) return 0;
    CString strPath;
    {
        // The hook runs with g_lock held, so it must not call back into either function here.
        std::lock_guard guard(g_lock);
        if (g_hook) strPath = g_hook();
    }
    if (strPath.IsEmpty()) {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return 0;
        // readlink writes no terminator, so the length must come from n.
        strPath = CString::FromUtf8(std::string_view(buf, size_t(n)));
    }
    DWORD nLen = DWORD(strPath.GetLength());
    // Equality is already too long: "/a/b" with nSize 4 yields "/a/" and returns 4.
    if (nLen >= nSize) {
        for (DWORD i = 0; i + 1 < nSize; ++i) lpFilename[i] = strPath[int(i)];
        lpFilename[nSize - 1] = 0;
        return nSize;
    }
    for (DWORD i = 0; i < nLen; ++i) lpFilename[i] = strPath[int(i)];
    lpFilename[nLen] = 0;
    return nLen;
}
