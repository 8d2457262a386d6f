#include "framework/core/Mutex.h"

#include "framework/core/CString.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MutexObject {
    int fd;
};

std::mutex g_lock;

// Open handles; never destroyed, as a handle left open is meant to last until the process ends.
std::set<MutexObject*>& Handles()
{
    static auto* pHandles = new std::set<MutexObject*>;
    return *pHandles;
}

// A folder for lock files is usable when it is a real folder of this user that nobody else may
// write into.
bool IsPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string LockFolder()
{
    if (const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR"); pszRuntime && pszRuntime[0] == '/') {
        struct stat st;
        if (::stat(pszRuntime, &st) == 0 && IsPrivateFolder(st)) return pszRuntime;
    }
    // Someone else may have made this name first: only a folder that is ours, no link, and
    // closed to others will do.
    std::string strFolder = "/tmp/afx-mutex-" + std::to_string(geteuid());
    if (::mkdir(strFolder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat st;
    if (::lstat(strFolder.c_str(), &st) != 0 || !IsPrivateFolder(st) || (st.st_mode & 077) != 0) return std::string();
    return strFolder;
}

// Any text can name a mutex; the file name keeps letters, digits, '-' and '_' and writes every
// other byte of the UTF-8 form as %XX, so that no name can reach outside the folder.
std::string LockFileName(LPCWSTR lpName)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string strName;
    for (unsigned char c : CString(lpName).ToUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            strName += char(c);
        } else {
            strName += '%';
            strName += kHex[c >> 4];
            strName += kHex[c & 15];
        }
    }
    return strName;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR lpName)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string strFolder = LockFolder();
    if (strFolder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    std::string strPath = strFolder + "/" + LockFileName(lpName) + ".lock";
    int fd = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    DWORD dwError = ERROR_SUCCESS;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB); while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        dwError = ERROR_ALREADY_EXISTS;
    }
    auto* pObject = new MutexObject{fd};
    {
        std::lock_guard guard(g_lock);
        Handles().insert(pObject);
    }
    SetLastError(dwError);
    return pObject;
}

std::string AfxNamedObjectPath(LPCWSTR lpName, const char* pszSuffix)
{
    if (!lpName || !*lpName) return std::string();
    const std::string strFolder = LockFolder();
    return strFolder.empty() ? std::string() : strFolder + "/" + LockFileName(lpName) + pszSuffix;
}

BOOL CloseHandle(HANDLE hObject)
{
    auto* pObject = static_cast<MutexObject*>(hObject);
    {
        std::lock_guard guard(g_lock);
        if (Handles().erase(pObject) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Closing the descriptor releases its lock, if it held one.
    ::close(pObject->fd);
    delete pObject;
    return TRUE;
}
