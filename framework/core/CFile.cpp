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
    if (pError) *pError = CFileException(CFileException::OsErrorToException(nErrno), nErrno, strName);
}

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
    if (nSlash == 0) return "/";
    return path.substr(0, nSlash);
}

// A name beside path that nothing else uses: ".NAME.XXXXXX" in its folder.
std::string TempPathBeside(const std::string& path)
{
    static thread_local std::mt19937 random{std::random_device{}()};
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    size_t nSlash = path.rfind('/');
    std::string strFolder = nSlash == std::string::npos ? std::string() : path.substr(0, nSlash + 1);
    std::string strName = nSlash == std::string::npos ? path : path.substr(nSlash + 1);
    std::string strTemp = strFolder + "." + strName.substr(0, 200) + ".";
    for (int i = 0; i < 6; ++i) strTemp += kDigits[random() % (sizeof kDigits - 1)];
    return strTemp;
}

// Opens the regular file at path without following a link, and locks it; a file that someone
// else holds fails with EWOULDBLOCK. -1 and errno 0 when there is no regular file to hold (none,
// a link, a FIFO, a file this user may not read). A folder fails with EISDIR.
int HoldExisting(const std::string& path, struct stat& st)
{
    if (::lstat(path.c_str(), &st) != 0) {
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
    int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat stOpen;
    if (fd < 0 || ::fstat(fd, &stOpen) != 0 || !S_ISREG(stOpen.st_mode)) {
        if (fd >= 0) ::close(fd);
        errno = 0;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}
}

CFile::CFile(LPCTSTR pszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(pszFileName, nOpenFlags, &e)) throw e;
}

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
        if (!HoldReplaced(path, pError)) return FALSE;
        if (!CreateUnnamed(path, pError)) {
            Release();
            return FALSE;
        }
        return TRUE;
    }

    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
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
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) SetNotRegular(pError, st.st_mode, m_strFileName);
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

BOOL CFile::HoldReplaced(const std::string& path, CFileException* pError)
{
    struct stat st;
    int fd = HoldExisting(path, st);
    const int nErrno = errno;
    if (fd < 0 && nErrno == EISDIR) {
        SetNotRegular(pError, st.st_mode, m_strFileName);
        return FALSE;
    }
    if (fd < 0 && nErrno != 0) {
        SetError(pError, nErrno, m_strFileName);
        return FALSE;
    }
    m_hReplaced = fd;
    return TRUE;
}

BOOL CFile::CreateUnnamed(const std::string& path, CFileException* pError)
{
    // A hidden name of its own, made with O_EXCL, so that no entry that exists is ever opened.
    // Close renames this very entry, so the descriptor keeps naming the file it wrote.
    int fd;
    std::string strTemp;
    do {
        strTemp = TempPathBeside(path);
        fd = OpenRetrying(strTemp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
        SetError(pError, errno, m_strFileName);
        return FALSE;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetError(pError, errno, m_strFileName);
        ::close(fd);
        ::unlink(strTemp.c_str());
        return FALSE;
    }
    m_hFile = fd;
    m_bNew = TRUE;
    m_strTempPath = strTemp;
    return TRUE;
}

void CFile::Release()
{
    if (m_hReplaced != HFILE_INVALID) ::close(m_hReplaced);
    m_hReplaced = HFILE_INVALID;
    m_bNew = FALSE;
    m_strTempPath.clear();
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
    if (m_bNew && ::rename(m_strTempPath.c_str(), m_strFileName.ToUtf8().c_str()) != 0) {
        SetError(pError, errno, m_strFileName);
        ::unlink(m_strTempPath.c_str());
        bOk = FALSE;
    }
    int r = ::close(m_hFile);
    m_hFile = HFILE_INVALID;
    if (r != 0 && errno != EINTR && bOk) {
        SetError(pError, errno, m_strFileName);
        bOk = FALSE;
    }
    Release();
    return bOk;
}

void CFile::Abort()
{
    if (m_hFile == HFILE_INVALID) return;
    if (m_bNew) ::unlink(m_strTempPath.c_str());
    ::close(m_hFile);
    m_hFile = HFILE_INVALID;
    Release();
}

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
    int fd = HoldExisting(strName.ToUtf8(), st);
    const int nErrno = errno;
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
    int fd = HoldExisting(path, st);
    const int nErrno = errno;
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

BOOL AfxFlushFolderOf(LPCTSTR pszFileName, CFileException* pError)
{
    const CString strName(pszFileName);
    int fd = OpenRetrying(FolderOf(strName.ToUtf8()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetError(pError, errno, strName);
        return FALSE;
    }
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    // Some file systems cannot flush a folder (EINVAL); their names are then as safe as they get.
    BOOL bOk = r == 0 || errno == EINVAL;
    if (!bOk) SetError(pError, errno, strName);
    ::close(fd);
    return bOk;
}
