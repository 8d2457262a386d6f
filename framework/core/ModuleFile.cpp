#include "framework/core/ModuleFile.h"

#include "framework/core/CString.h"

#include <climits>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_lock;
CString g_strOverride;
}

void AfxOverrideModuleFileName(LPCWSTR pszPath)
{
    std::lock_guard guard(g_lock);
    g_strOverride = pszPath;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr || lpFilename == nullptr || nSize == 0) return 0;
    CString strPath;
    {
        std::lock_guard guard(g_lock);
        strPath = g_strOverride;
    }
    if (strPath.IsEmpty()) {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return 0;
        strPath = CString::FromUtf8(std::string_view(buf, size_t(n)));
    }
    DWORD nLen = DWORD(strPath.GetLength());
    if (nLen >= nSize) {
        for (DWORD i = 0; i + 1 < nSize; ++i) lpFilename[i] = strPath[int(i)];
        lpFilename[nSize - 1] = 0;
        return nSize;
    }
    for (DWORD i = 0; i < nLen; ++i) lpFilename[i] = strPath[int(i)];
    lpFilename[nLen] = 0;
    return nLen;
}
