/*
 * Works on the entries of one folder through a handle that stays open, passing bare names to the
 * *at system calls so that the path is resolved only once, in Open. Claim takes an flock on a
 * hidden file whose name is derived from the set name, and then clears away temporaries with the
 * same key that nobody has locked. Claim, Rename, Remove and Flush need a folder opened before
 * them. Close drops the claim first, because removing the lock file still needs the folder handle.
 */
#include "framework/core/CFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Repeats the open when a signal interrupts it; on failure errno is left for the caller to read.
int OpenAtRetrying(int hFolder, const char* name, int flags, mode_t mode = 0)
{
    int fd;
    do fd = ::openat(hFolder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void FillIdentity(const struct stat& st, FILEIDENTITY& identity)
{
    identity.nDevice = ULONGLONG(st.st_dev);
    identity.nInode = ULONGLONG(st.st_ino);
    identity.nSize = ULONGLONG(st.st_size);
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005 and
    // two times compare with a single test.
    identity.nChangeTime = LONGLONG(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type.
    identity.nMode = UINT(st.st_mode & 07777);
}

BOOL StartsWith(const char* psz, const std::string& prefix)
{
    return std::strncmp(psz, prefix.c_str(), prefix.size()) == 0;
}
}

// Equal names must give equal keys in every run, since the key is how two runs find the same lock
// file. Different names could in principle share a key, and would then exclude each other.
std::string AfxSetNameKey(const CString& strSetName)
{
    // FNV-1a over the name's bytes: stable across runs and programs, which is all a key needs.
    ULONGLONG nHash = 14695981039346656037ULL;
    for (unsigned char c : strSetName.ToUtf8()) {
        nHash ^= c;
        nHash *= 1099511628211ULL;
    }
    // Sixteen hex digits, padded with leading zeros, and the terminating null.
    char sz[17];
    std::snprintf(sz, sizeof sz, "%016llx", static_cast<unsigned long long>(nHash));
    return sz;
}

UINT AfxGetUmask()
{
    // The kernel tells it without the race of setting it and back (Linux 4.7 and later).
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int nMask = 0;
        BOOL bFound = FALSE;
        while (!bFound && std::fgets(line, sizeof line, f)) bFound = std::sscanf(line, "Umask: %o", &nMask) == 1;
        std::fclose(f);
        if (bFound) return nMask & 0777;
    }
    // Fallback when the status file cannot be read or has no such line: the mask can then only be
    // learned by setting one, and for a moment the whole process runs with 022.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return UINT(mask & 0777);
}

BOOL AfxGetFileIdentity(int hFile, FILEIDENTITY& identity)
{
    struct stat st;
    if (hFile < 0 || ::fstat(hFile, &st) != 0) return FALSE;
    FillIdentity(st, identity);
    return TRUE;
}

CFolder::~CFolder()
{
    Close();
}

BOOL CFolder::Open(LPCTSTR pszPath, CFileException* pError)
{
    // Releases the earlier folder and its claim even if the new open then fails.
    Close();
    m_strPath = pszPath;
    const std::string path = m_strPath.IsEmpty() ? std::string(".") : m_strPath.ToUtf8();
    int fd = OpenAtRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because later calls may change errno.
        const int nErrno = errno;
        if (nErrno == ENOTDIR && pError) *pError = CFileException(CFileException::notRegularFile, ENOTDIR, m_strPath);
        else CFileException::SetOsError(pError, nErrno, m_strPath);
        return FALSE;
    }
    m_hFolder = fd;
    return TRUE;
}

BOOL CFolder::OpenFolderOf(LPCTSTR pszFilePath, CFileException* pError)
{
    const CString strPath(pszFilePath);
    const int nSlash = strPath.ReverseFind(u'/');
    // "a/b.txt" opens "a", "/b.txt" opens "/" and "b.txt" passes an empty path, which Open takes
    // as the current folder.
    return Open(nSlash < 0 ? CString() : strPath.Left(nSlash == 0 ? 1 : nSlash), pError);
}

void CFolder::Close()
{
    Unclaim();
    if (m_hFolder >= 0) ::close(m_hFolder);
    m_hFolder = -1;
}

CString CFolder::PathOf(const CString& strName) const
{
    if (m_strPath.IsEmpty()) return strName;
    // A path that already ends in a slash, such as "/", gets no second one.
    if (m_strPath[m_strPath.GetLength() - 1] == u'/') return m_strPath + strName;
    return m_strPath + u"/" + strName;
}

BOOL CFolder::Claim(const CString& strSetName, CFileException* pError)
{
    // One object holds at most one claim, so an earlier one is given up even if this attempt
    // fails.
    Unclaim();
    const std::string strKey = AfxSetNameKey(strSetName);
    const std::string strLock = ".tvx-" + strKey + ".lock";
    const CString strShown = PathOf(strSetName);
    // The lock file may be unlinked by the run that held it between our open and our lock; the
    // name must still lead to the file we locked, or we try again.
    for (int nTry = 0; nTry < 100; ++nTry) {
        // O_NOFOLLOW refuses a link placed at the lock's name, and O_NONBLOCK keeps a FIFO there
        // from stalling the open. O_CREAT without O_EXCL lets competing runs open the same file,
        // and the flock decides between them.
        int fd = OpenAtRetrying(m_hFolder, strLock.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int nErrno = errno;
            if (nErrno == ELOOP && pError) *pError = CFileException(CFileException::inUse, nErrno, strShown);
            else CFileException::SetOsError(pError, nErrno, strShown);
            return FALSE;
        }
        struct stat stOpen;
        if (::fstat(fd, &stOpen) != 0 || !S_ISREG(stOpen.st_mode)) {
            ::close(fd);
            if (pError) *pError = CFileException(CFileException::inUse, 0, strShown);
            return FALSE;
        }
        // The lock belongs to this open file and lasts until its handle is closed, so a run that
        // dies leaves no lock behind, only the file. LOCK_NB makes a held lock fail at once
        // instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int nErrno = errno;
            ::close(fd);
            if (nErrno == EWOULDBLOCK || nErrno == EINTR) {
                if (pError) *pError = CFileException(CFileException::inUse, EWOULDBLOCK, strShown);
            } else {
                CFileException::SetOsError(pError, nErrno, strShown);
            }
            return FALSE;
        }
        struct stat stName;
        // Device and inode together identify a file. If the name is gone or leads to another
        // inode, this lock guards a file that no later run would open, so it is dropped and the
        // loop starts over.
        if (::fstatat(m_hFolder, strLock.c_str(), &stName, AT_SYMLINK_NOFOLLOW) == 0 && stName.st_dev == stOpen.st_dev &&
            stName.st_ino == stOpen.st_ino) {
            m_hClaim = fd;
            m_strClaimName = strLock;
            m_strTempPrefix = ".tvx-" + strKey + "-";
            // Runs only once the claim is held and the prefix is set, as it relies on both.
            RemoveDeadTemporaries();
            return TRUE;
        }
        ::close(fd);
    }
    if (pError) *pError = CFileException(CFileException::inUse, EWOULDBLOCK, strShown);
    return FALSE;
}

void CFolder::Unclaim()
{
    // The folder handle must still be open here, so Close calls this before closing it.
    if (m_hClaim < 0) return;
    // Removed while still locked, so that no other run can have locked this very file meanwhile.
    ::unlinkat(m_hFolder, m_strClaimName.c_str(), 0);
    ::close(m_hClaim);
    m_hClaim = -1;
    m_strClaimName.clear();
    m_strTempPrefix.clear();
}

void CFolder::RemoveDeadTemporaries() const
{
    // closedir closes the handle it was given, so the listing gets a duplicate and m_hFolder
    // survives. A duplicate shares its read position with the original, hence the rewind before
    // reading.
    const int hList = ::dup(m_hFolder);
    if (hList < 0) return;
    DIR* pDir = ::fdopendir(hList);
    if (!pDir) {
        ::close(hList);
        return;
    }
    ::rewinddir(pDir);
    // Names are gathered first and removed after the listing ends, so the folder does not change
    // while it is being read.
    std::vector<std::string> vecDead;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (!StartsWith(pEntry->d_name, m_strTempPrefix)) continue;
        // Only regular files; a live run holds the lock of each of its temporaries.
        int fd = OpenAtRetrying(m_hFolder, pEntry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // Getting the lock shows that no live run holds the file. It is released again on close;
        // the claim keeps other runs of this name out until the removal.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            vecDead.push_back(pEntry->d_name);
        ::close(fd);
    }
    ::closedir(pDir);
    for (const std::string& name : vecDead) ::unlinkat(m_hFolder, name.c_str(), 0);
}

EntryKind CFolder::GetEntryKind(const CString& strName, FILEIDENTITY* pIdentity) const
{
    struct stat st;
    // Any failure of the lookup, not just an absent name, is reported as missing, and *pIdentity
    // is then left untouched.
    if (::fstatat(m_hFolder, strName.ToUtf8().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::missing;
    if (pIdentity) FillIdentity(st, *pIdentity);
    if (S_ISREG(st.st_mode)) return EntryKind::regular;
    if (S_ISLNK(st.st_mode)) return EntryKind::link;
    if (S_ISDIR(st.st_mode)) return EntryKind::folder;
    return EntryKind::special;
}

BOOL CFolder::Remove(const CString& strName, CFileException* pError)
{
    // An entry that was already gone counts as success, so removing twice does no harm.
    if (::unlinkat(m_hFolder, strName.ToUtf8().c_str(), 0) == 0 || errno == ENOENT) return TRUE;
    CFileException::SetOsError(pError, errno, PathOf(strName));
    return FALSE;
}

BOOL CFolder::Rename(const CString& strOld, const CString& strNew, BOOL bReplace, CFileException* pError)
{
    const std::string oldName = strOld.ToUtf8();
    const std::string newName = strNew.ToUtf8();
    if (bReplace) {
        if (::renameat(m_hFolder, oldName.c_str(), m_hFolder, newName.c_str()) == 0) return TRUE;
        CFileException::SetOsError(pError, errno, PathOf(strNew));
        return FALSE;
    }
    // The kernel checks for a taken name and renames in one step; a separate test beforehand would
    // leave a gap in which the name could appear.
    if (::renameat2(m_hFolder, oldName.c_str(), m_hFolder, newName.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    int nErrno = errno;
    // A file system without the flag: a second link fails on a taken name just the same.
    if (nErrno == EINVAL || nErrno == ENOSYS) {
        if (::linkat(m_hFolder, oldName.c_str(), m_hFolder, newName.c_str(), 0) == 0) {
            ::unlinkat(m_hFolder, oldName.c_str(), 0);
            return TRUE;
        }
        nErrno = errno;
    }
    // EEXIST gets its own cause here, because the general errno mapping would turn it into
    // genericException.
    if (nErrno == EEXIST && pError) *pError = CFileException(CFileException::alreadyExists, EEXIST, PathOf(strNew));
    else CFileException::SetOsError(pError, nErrno, PathOf(strNew));
    return FALSE;
}

BOOL CFolder::Flush(CFileException* pError)
{
    int r;
    do r = ::fsync(m_hFolder);
    while (r != 0 && errno == EINTR);
    // Some file systems cannot flush a folder (EINVAL); their names are then as safe as they get.
    if (r == 0 || errno == EINVAL) return TRUE;
    CFileException::SetOsError(pError, errno, m_strPath);
    return FALSE;
}

