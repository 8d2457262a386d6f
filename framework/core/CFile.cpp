/*
 * Opens, reads, writes and replaces regular files under an exclusive flock, and builds a new file
 * out of sight until it is whole. CreateIn locks the file to be replaced, then makes an unnamed or
 * hidden one; Write and Flush fill it, and Commit or Close sets its mode and gives it its name,
 * while Abort drops it. Meanwhile the object owns descriptors for the new file, its folder and the
 * replaced file, the last two given back by Release. The helpers report through errno, so it is
 * saved before a close that may change it.
 */
#include "framework/core/CFile.h"

#include "framework/core/ReadFully.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void SetError(CFileException* pError, int nErrno, const CString& strName)
{
    CFileException::SetOsError(pError, nErrno, strName);
}

// A folder carries EISDIR; other types carry 0, for which WordFileFailure adds no reason in
// parentheses.
void SetNotRegular(CFileException* pError, mode_t mode, const CString& strName)
{
    if (pError) *pError = CFileException(CFileException::notRegularFile, S_ISDIR(mode) ? EISDIR : 0, strName);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path)
{
    size_t nSlash = path.rfind('/');
    if (nSlash == std::string::npos) return ".";
    // Without this case a path such as /name would give an empty folder, which open refuses.
    if (nSlash == 0) return "/";
    return path.substr(0, nSlash);
}

// ReverseFind gives -1 for a bare name, so Mid starts at 0 and returns it whole; in dir/a.txt the
// slash is at 3 and Mid starts at 4.
CString LeafOf(const CString& strPath)
{
    return strPath.Mid(strPath.ReverseFind(u'/') + 1);
}

// Six random letters and digits for a hidden name.
std::string RandomTag()
{
    // One generator per thread needs no lock. A tag may still repeat, so callers draw again when
    // the name exists.
    static thread_local std::mt19937 random{std::random_device{}()};
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string strTag;
    // sizeof counts the closing null: 37 - 1 leaves the 36 characters to draw from.
    for (int i = 0; i < 6; ++i) strTag += kDigits[random() % (sizeof kDigits - 1)];
    return strTag;
}

// Opens the regular file name in hFolder without following a link, and locks it; a file that
// someone else holds fails with EWOULDBLOCK. -1 and errno 0 when there is no regular file to hold
// (none, a link, a FIFO, a file this user may not read). A folder fails with EISDIR.
int HoldExisting(int hFolder, const std::string& name, struct stat& st)
{
    // errno is part of the result: 0 lets callers go on with nothing held, anything else stops
    // them. On EISDIR st is already filled, and callers take the mode from it.
    if (::fstatat(hFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) errno = 0;
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return -1;
    }
    int fd;
    do fd = ::openat(hFolder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    struct stat stOpen;
    // The entry may have changed between the look and the open, so the type is checked again on
    // the descriptor itself.
    if (fd < 0 || ::fstat(fd, &stOpen) != 0 || !S_ISREG(stOpen.st_mode)) {
        if (fd >= 0) ::close(fd);
        errno = 0;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK; an interrupted try is
        // reported the same way.
        int e = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    st = stOpen;
    return fd;
}

// Follows the errno contract of HoldExisting for a whole path. A missing folder also gives errno
// 0, since there is then no file to hold. The folder descriptor serves only the lookup; the lock
// lives on with fd.
int HoldExistingPath(const std::string& path, struct stat& st)
{
    int hFolder = OpenRetrying(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (hFolder < 0) {
        if (errno == ENOENT) errno = 0;
        return -1;
    }
    const size_t nSlash = path.rfind('/');
    int fd = HoldExisting(hFolder, nSlash == std::string::npos ? path : path.substr(nSlash + 1), st);
    const int nErrno = errno;
    ::close(hFolder);
    errno = nErrno;
    return fd;
}
}

CFile::CFile(LPCTSTR pszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(pszFileName, nOpenFlags, &e)) throw e;
}

// Closing gives a new file its name even when it is half written, so whoever gives up must call
// Abort first. Errors are lost here; call Close to see them.
CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError)
{
    Close();
    m_strFileName = pszFileName;
    std::string path = m_strFileName.ToUtf8();
    if (nOpenFlags & modeCreate) {
        CFolder folder;
        if (!folder.Open(CString::FromUtf8(FolderOf(path)), pError)) {
            if (pError) pError->m_strFileName = m_strFileName;
            return FALSE;
        }
        const BOOL bOk = CreateIn(folder, LeafOf(m_strFileName), 0666, FALSE, pError);
        // CreateIn stored the path it built from the folder; the caller's own spelling is put back
        // for later errors and GetFilePath.
        m_strFileName = pszFileName;
        return bOk;
    }

    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (nOpenFlags & modeNoFollow) flags |= O_NOFOLLOW;
    switch (nOpenFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    // Non-blocking, so that a FIFO or a device cannot hold up the open; it is refused after it.
    int fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0) {
        // A socket, or a device without a driver, fails to open at all (ENXIO); say what it is.
        const int nErrno = errno;
        struct stat st;
        // ELOOP can also come from links in the folders above, so lstat must confirm that the last
        // component is itself a link.
        if ((nOpenFlags & modeNoFollow) && nErrno == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (pError) *pError = CFileException(CFileException::symbolicLink, ELOOP, m_strFileName);
        } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) SetNotRegular(pError, st.st_mode, m_strFileName);
        else SetError(pError, nErrno, m_strFileName);
        return FALSE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        SetError(pError, errno, m_strFileName);
        ::close(fd);
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        SetNotRegular(pError, st.st_mode, m_strFileName);
        ::close(fd);
        return FALSE;
    }
    // O_NONBLOCK was needed only for the open and is cleared again for the reads and writes that
    // follow. The lock is tried without waiting.
    int nStatus = ::fcntl(fd, F_GETFL);
    if (nStatus == -1 || ::fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        SetError(pError, e, m_strFileName);
        return FALSE;
    }
    if ((nOpenFlags & 3) == modeRead) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_hFile = fd;
    return TRUE;
}

BOOL CFile::CreateIn(const CFolder& folder, const CString& strName, UINT nMode, BOOL bInherit, CFileException* pError)
{
    Close();
    m_strFileName = folder.PathOf(strName);
    // A descriptor of our own lets the new file outlive the caller's CFolder, as in Open, where
    // the folder is a local.
    m_hFolder = ::fcntl(folder.GetHandle(), F_DUPFD_CLOEXEC, 0);
    if (m_hFolder < 0) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    m_strName = strName;
    m_nMode = nMode & 0777;
    m_bInherit = bInherit;
    m_strTempPrefix = folder.HasClaim() ? folder.GetTempPrefix() : ".tvx-" + AfxSetNameKey(strName) + "-";
    // The order matters: the old file is locked before the new one is made, so a busy name fails
    // with nothing created.
    if (HoldReplaced(strName, pError) && CreateUnnamed(pError)) return TRUE;
    Release();
    return FALSE;
}

BOOL CFile::HoldReplaced(const CString& strName, CFileException* pError)
{
    struct stat st;
    int fd = HoldExisting(m_hFolder, strName.ToUtf8(), st);
    const int nErrno = errno;
    if (fd < 0 && nErrno == EISDIR) {
        SetNotRegular(pError, st.st_mode, m_strFileName);
        return FALSE;
    }
    if (fd < 0 && nErrno != 0) {
        SetError(pError, nErrno, m_strFileName);
        return FALSE;
    }
    // fd is -1, the same as HFILE_INVALID, when there is nothing to hold. Otherwise the lock stays
    // until Release.
    m_hReplaced = fd;
    return TRUE;
}

BOOL CFile::CreateUnnamed(CFileException* pError)
{
    // Unnamed where the file system can: a killed run then leaves nothing at all.
    int fd;
    // O_EXCL must not be added here: with O_TMPFILE it forbids giving the file a name later, which
    // LinkAt has to do.
    do fd = ::openat(m_hFolder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    std::string strTemp;
    // These errors are taken to mean that unnamed files are not to be had here and lead to the
    // hidden name below; others, such as ENOSPC, end the attempt.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    // Else a hidden name of its own, made with O_EXCL, so that no entry that exists is opened.
    while (fd < 0) {
        strTemp = m_strTempPrefix + RandomTag();
        do fd = ::openat(m_hFolder, strTemp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) {
            SetError(pError, errno, m_strFileName);
            return FALSE;
        }
    }
    // Locked for its whole life: the next run of the set removes only hidden names it can lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetError(pError, errno, m_strFileName);
        ::close(fd);
        // m_bNew is not set yet, so Release would leave the hidden name behind; it has to go here.
        // An unnamed file vanishes with its close.
        if (!strTemp.empty()) ::unlinkat(m_hFolder, strTemp.c_str(), 0);
        return FALSE;
    }
    m_hFile = fd;
    m_bNew = TRUE;
    m_strTempName = strTemp;
    return TRUE;
}

BOOL CFile::ApplyMode(CFileException* pError)
{
    // fchmod ignores the umask, so it is taken off by hand: 0666 under umask 022 gives 0644.
    UINT nMode = m_nMode & ~AfxGetUmask();
    struct stat st;
    // An inherited mode is not put under the umask. Example: with the old file at 0664 and m_nMode
    // 0640, the mask 0066 & ~0640 is 0026, and 0664 without it is 0640. If fstat fails, the fresh
    // mode above stands.
    if (m_bInherit && m_hReplaced != HFILE_INVALID && ::fstat(m_hReplaced, &st) == 0) {
        // The replaced file's mode, less what others may read or write that the new bytes' own
        // file does not let them.
        nMode = UINT(st.st_mode & 0777) & ~(0066u & ~m_nMode);
        // Only a privileged process may give a file away; for anyone else the owner is theirs.
        if (::geteuid() == 0 && ::fchown(m_hFile, st.st_uid, st.st_gid) != 0) {
            SetError(pError, errno, m_strFileName);
            return FALSE;
        }
    }
    // The mode comes after the owner, so that group rights open only once the group is the right
    // one.
    if (::fchmod(m_hFile, mode_t(nMode)) != 0) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::LinkAt(const std::string& name, CFileException* pError)
{
    // An unnamed file gets a name through its descriptor; /proc serves any user, AT_EMPTY_PATH
    // only a privileged one.
    const std::string strSelf = "/proc/self/fd/" + std::to_string(m_hFile);
    if (::linkat(AT_FDCWD, strSelf.c_str(), m_hFolder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return TRUE;
    const int nErrno = errno;
    // ENOENT, as without a mounted /proc, and EPERM lead to the second way; the rest, such as
    // EEXIST, is final.
    if (nErrno != ENOENT && nErrno != EPERM) {
        SetError(pError, nErrno, m_strFileName);
        return FALSE;
    }
    if (::linkat(m_hFile, "", m_hFolder, name.c_str(), AT_EMPTY_PATH) == 0) return TRUE;
    // EEXIST must get through, because NameAs decides by it whether the name is taken; otherwise
    // the first try's error is reported.
    SetError(pError, errno == EEXIST ? EEXIST : nErrno, m_strFileName);
    return FALSE;
}

// An unnamed file is linked to the name, which fails if it is taken; with bReplace it then gets a
// hidden name and is renamed over the old entry. A file that already has a hidden name goes
// straight to the rename.
BOOL CFile::NameAs(const CString& strName, BOOL bReplace, CFileException* pError)
{
    CFolder held;
    const std::string name = strName.ToUtf8();
    if (m_strTempName.empty() && !bReplace) {
        if (LinkAt(name, pError)) return TRUE;
        if (pError && pError->m_lOsError == EEXIST)
            *pError = CFileException(CFileException::alreadyExists, EEXIST, m_strFileName);
        return FALSE;
    }
    // A free name is taken in one step; a taken one is replaced through a hidden name, which a
    // kill in between leaves locked for the next run of the set to remove.
    if (m_strTempName.empty()) {
        CFileException e;
        if (LinkAt(name, &e)) return TRUE;
        if (e.m_lOsError != EEXIST) {
            if (pError) *pError = e;
            return FALSE;
        }
        std::string strTemp;
        for (;;) {
            strTemp = m_strTempPrefix + RandomTag();
            if (LinkAt(strTemp, pError)) break;
            if (!pError || pError->m_lOsError != EEXIST) return FALSE;
        }
        // Kept in the member before the rename, so that after a failure Release can remove the
        // hidden name or a later call can rename it.
        m_strTempName = strTemp;
    }
    const std::string& temp = m_strTempName;
    int r;
    if (bReplace) {
        r = ::renameat(m_hFolder, temp.c_str(), m_hFolder, name.c_str());
    } else {
        r = ::renameat2(m_hFolder, temp.c_str(), m_hFolder, name.c_str(), RENAME_NOREPLACE);
        // Where RENAME_NOREPLACE is not supported, a link does the same job, as it too fails on a
        // taken name. The hidden name goes only once the link exists.
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            r = ::linkat(m_hFolder, temp.c_str(), m_hFolder, name.c_str(), 0);
            if (r == 0) ::unlinkat(m_hFolder, temp.c_str(), 0);
        }
    }
    if (r == 0) {
        m_strTempName.clear();
        return TRUE;
    }
    const int nErrno = errno;
    if (nErrno == EEXIST && pError) *pError = CFileException(CFileException::alreadyExists, EEXIST, m_strFileName);
    else SetError(pError, nErrno, m_strFileName);
    return FALSE;
}

BOOL CFile::Commit(BOOL bReplace, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID || !m_bNew) {
        SetError(pError, EBADF, m_strFileName);
        return FALSE;
    }
    // The mode is set before the name, so no one finds the file under its name with the interim
    // 0600.
    if (!ApplyMode(pError) || !NameAs(m_strName, bReplace, pError)) return FALSE;
    // From here Close only closes and Release removes no name. The lock on the replaced file stays
    // until then.
    m_bNew = FALSE;
    return TRUE;
}

BOOL CFile::KeepUnderFreeName(const CString& strStem, CString& strKept, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID || !m_bNew) {
        SetError(pError, EBADF, m_strFileName);
        return FALSE;
    }
    if (!ApplyMode(pError)) return FALSE;
    CFileException e;
    // Round 0 tries the bare stem and rounds 1 to 99 add their number. Only alreadyExists leads to
    // the next round; another error ends the search.
    for (int i = 0; i < 100; ++i) {
        CString strName = strStem;
        if (i > 0) strName += u"." + CString::FromUtf8(std::to_string(i));
        // Cuts the folder out of the path: /d/a.txt less the 5 characters of a.txt leaves /d/, and
        // stem a.old in round 2 gives /d/a.old.2.
        const CString strPath = m_strFileName.Left(m_strFileName.GetLength() - m_strName.GetLength()) + strName;
        const CString strWanted = m_strFileName;
        m_strFileName = strPath;
        if (NameAs(strName, FALSE, &e)) {
            m_bNew = FALSE;
            strKept = strPath;
            return TRUE;
        }
        // The tried path stood here so that errors would name it. The old one must return before
        // the next round, which cuts it by the length of m_strName.
        m_strFileName = strWanted;
        if (e.m_cause != CFileException::alreadyExists) break;
    }
    if (pError) *pError = e;
    return FALSE;
}

void CFile::Release()
{
    if (m_hReplaced != HFILE_INVALID) ::close(m_hReplaced);
    m_hReplaced = HFILE_INVALID;
    // Must run before the folder is closed, since the name is relative to it. m_bNew is still TRUE
    // only if the file never got its final name.
    if (m_bNew && !m_strTempName.empty()) ::unlinkat(m_hFolder, m_strTempName.c_str(), 0);
    if (m_hFolder >= 0) ::close(m_hFolder);
    m_hFolder = -1;
    m_bNew = FALSE;
    m_strTempName.clear();
}

UINT CFile::Read(void* lpBuf, UINT nCount, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) {
        SetError(pError, EBADF, m_strFileName);
        return readFailed;
    }
    const ssize_t nDone = AfxReadFully(m_hFile, lpBuf, nCount);
    if (nDone < 0) {
        SetError(pError, errno, m_strFileName);
        return readFailed;
    }
    return UINT(nDone);
}

BOOL CFile::Write(const void* lpBuf, UINT nCount, CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) {
        SetError(pError, EBADF, m_strFileName);
        return FALSE;
    }
    const char* p = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    // write may take only a part: if 6 of 10 bytes go out, the next round sends 4 from offset 6.
    // With nCount 0 nothing is called and the result is TRUE.
    while (nDone < nCount) {
        ssize_t n = ::write(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(pError, errno, m_strFileName);
            return FALSE;
        }
        nDone += UINT(n);
    }
    return TRUE;
}

BOOL CFile::Flush(CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) {
        SetError(pError, EBADF, m_strFileName);
        return FALSE;
    }
    int r;
    do r = ::fdatasync(m_hFile);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close(CFileException* pError)
{
    if (m_hFile == HFILE_INVALID) return TRUE;
    BOOL bOk = TRUE;
    // The name first and the close after it, so that a failing close is seen on the file's own
    // name; the file then stays, and the caller decides.
    if (m_bNew) bOk = Commit(TRUE, pError);
    int r = ::close(m_hFile);
    m_hFile = HFILE_INVALID;
    // Linux has freed the descriptor even when close reports EINTR, so it is neither retried nor
    // counted as a failure. Testing bOk keeps an earlier naming error in pError.
    if (r != 0 && errno != EINTR && bOk) {
        SetError(pError, errno, m_strFileName);
        bOk = FALSE;
    }
    Release();
    return bOk;
}

// Skips Commit, so an unnamed file is gone with its descriptor, and Release unlinks a hidden one.
void CFile::Abort()
{
    if (m_hFile == HFILE_INVALID) return;
    ::close(m_hFile);
    m_hFile = HFILE_INVALID;
    Release();
}

// 0 stands for an empty file, but also for one that is not open or whose fstat failed.
ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(m_hFile, &size) ? ULONGLONG(size.QuadPart) : 0;
}

CString CFile::GetFileName() const
{
    int nSlash = m_strFileName.ReverseFind(u'/');
    return m_strFileName.Mid(nSlash + 1);
}

BOOL AfxWriteNewFile(LPCTSTR pszPath, const void* pData, UINT nCount, UINT nMode, CFileException* pError)
{
    const CString strPath(pszPath);
    CFolder folder;
    CFile file;
    // The data is flushed before Close gives the name, and the folder after it, so the name
    // reaches the disk only behind its bytes. The first failing step ends the chain.
    if (folder.OpenFolderOf(strPath, pError) && file.CreateIn(folder, LeafOf(strPath), nMode, FALSE, pError) &&
        file.Write(pData, nCount, pError) && file.Flush(pError) && file.Close(pError) && folder.Flush(pError))
        return TRUE;
    // Without this the destructor would give a half-written file its name. Once Close has run, it
    // does nothing.
    file.Abort();
    return FALSE;
}

BOOL GetFileSizeEx(HFILE hFile, LARGE_INTEGER* pFileSize)
{
    struct stat st;
    if (hFile == HFILE_INVALID || ::fstat(hFile, &st) != 0) return FALSE;
    pFileSize->QuadPart = LONGLONG(st.st_size);
    return TRUE;
}

BOOL AfxRemoveFile(LPCTSTR pszFileName, CFileException* pError)
{
    const CString strName(pszFileName);
    if (::unlink(strName.ToUtf8().c_str()) == 0 || errno == ENOENT) return TRUE;
    SetError(pError, errno, strName);
    return FALSE;
}

BOOL AfxCanReplace(LPCTSTR pszFileName, CFileException* pError)
{
    const CString strName(pszFileName);
    struct stat st;
    int fd = HoldExistingPath(strName.ToUtf8(), st);
    const int nErrno = errno;
    // The lock is only a test and is dropped here; CreateIn and AfxRenameFile take their own.
    if (fd >= 0) ::close(fd);
    if (fd >= 0 || nErrno == 0) return TRUE;
    if (nErrno == EISDIR) SetNotRegular(pError, st.st_mode, strName);
    else SetError(pError, nErrno, strName);
    return FALSE;
}

BOOL AfxRenameFile(LPCTSTR pszOldName, LPCTSTR pszNewName, CFileException* pError)
{
    const CString strNew(pszNewName);
    const std::string path = strNew.ToUtf8();
    struct stat st;
    // The file being replaced stays locked until it is gone, so that no one opens it meanwhile.
    int fd = HoldExistingPath(path, st);
    const int nErrno = errno;
    // No descriptor with errno 0 is no obstacle: the name is free, or held by something like a
    // link or FIFO, which rename replaces without following it.
    if (fd < 0 && nErrno != 0) {
        if (nErrno == EISDIR) SetNotRegular(pError, st.st_mode, strNew);
        else SetError(pError, nErrno, strNew);
        return FALSE;
    }
    BOOL bOk = ::rename(CString(pszOldName).ToUtf8().c_str(), path.c_str()) == 0;
    if (!bOk) SetError(pError, errno, strNew);
    if (fd >= 0) ::close(fd);
    return bOk;
}

