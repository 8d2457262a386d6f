#pragma once
// A file opened for binary reading or writing. Only regular files are opened, and never in a way
// that can block (a FIFO or a device is refused). Every open takes an exclusive lock, so a second
// open of a file that is held open fails with a sharing violation.
//
// A file opened with modeCreate is a new file: it is written under a temporary name beside its
// path and only Close gives it that name, replacing whatever entry had it (a file, a link, a FIFO).
// So nothing is ever written through a link planted at the name, a file held by another opener
// is never replaced, and the old file stays whole until the new one is complete.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

using HFILE = int;
constexpr HFILE HFILE_INVALID = -1;

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        modeCreate = 0x1000,
    };
    // What Read returns when the read failed (as opposed to 0 at the end of the file).
    static constexpr UINT readFailed = 0xFFFFFFFFu;

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCTSTR pszFileName, UINT nOpenFlags);
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens without throwing: FALSE on failure, with the reason in *pError when given. With
    // modeCreate, fails before anything is created when the name is taken by a folder or by a
    // regular file that someone else holds; that file's lock is then kept until Close.
    BOOL Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; fewer only at the end of the file. readFailed on an error.
    UINT Read(void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Writes all nCount bytes or fails.
    BOOL Write(const void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Puts the file's data on the disk (fdatasync).
    BOOL Flush(CFileException* pError = nullptr);
    // Closes the file if it is open; a second Close does nothing. A new file gets its name first:
    // FALSE when that or the close itself failed (a close can report a write that failed late).
    BOOL Close(CFileException* pError = nullptr);
    // Closes a new file without giving it its name: it is removed, and the entry it was to
    // replace stays as it was.
    void Abort();

    ULONGLONG GetLength() const;
    // The last component of the path the file was opened with, extension included.
    CString GetFileName() const;
    CString GetFilePath() const { return m_strFileName; }
    BOOL IsOpen() const { return m_hFile != HFILE_INVALID; }

    HFILE m_hFile = HFILE_INVALID;

private:
    BOOL HoldReplaced(const std::string& path, CFileException* pError);
    BOOL CreateUnnamed(const std::string& path, CFileException* pError);
    void Release();

    CString m_strFileName;
    // A new file, and its temporary name beside m_strFileName.
    BOOL m_bNew = FALSE;
    std::string m_strTempPath;
    // The regular file that the new one will replace, held locked meanwhile.
    HFILE m_hReplaced = HFILE_INVALID;
};

// The 64-bit size of an open file.
BOOL GetFileSizeEx(HFILE hFile, LARGE_INTEGER* pFileSize);

// Removes the entry pszFileName (a link is removed, never what it points to). TRUE when it is
// gone, also when there was none.
BOOL AfxRemoveFile(LPCTSTR pszFileName, CFileException* pError = nullptr);

// Renames the entry pszOldName to pszNewName in one step, replacing the entry that had that
// name; a folder of that name, or a regular file that someone holds, is not replaced.
BOOL AfxRenameFile(LPCTSTR pszOldName, LPCTSTR pszNewName, CFileException* pError = nullptr);

// TRUE when a new file may later replace pszFileName: FALSE for a folder, or for a regular
// file that someone else holds.
BOOL AfxCanReplace(LPCTSTR pszFileName, CFileException* pError = nullptr);

// Puts the folder holding pszFileName on the disk, so that names given in it survive a crash.
BOOL AfxFlushFolderOf(LPCTSTR pszFileName, CFileException* pError = nullptr);
