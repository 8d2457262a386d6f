#pragma once
// A file opened for binary reading or writing. Only regular files are opened, and never in a way
// that can block (a FIFO or a device is refused). Every open takes an exclusive lock, so a second
// open of a file that is held open fails with a sharing violation.
//
// A new file (modeCreate, or CreateIn a held folder) is written unnamed: an O_TMPFILE where the
// file system has them, else a hidden, locked name of its own. Only Commit (or Close) gives it its
// name, replacing whatever entry had it (a file, a link, a FIFO), or KeepUnderFreeName gives it
// a name no one uses. So nothing is ever written through a link planted at the name, a file held
// by another opener is never replaced, the old file stays whole until the new one is complete,
// and a killed run leaves at most a locked hidden name that the next run of its set removes.
//
// A new file is 0600 until it is named; then it takes the mode it was created with.

#include "framework/core/CFileException.h"
#include "framework/core/CFolder.h"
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
        // A symbolic link at the name is refused (symbolicLink) instead of followed.
        modeNoFollow = 0x4000,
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

    // Creates a new file in folder that Commit will name strName. It takes the permission bits
    // nMode under the umask; with bInherit, a regular file it replaces passes on its own mode
    // (never wider for others than nMode) and, where this process may give them, its owner and
    // group. Fails before anything is created when strName is a folder or a regular file that
    // someone else holds.
    BOOL CreateIn(const CFolder& folder, const CString& strName, UINT nMode, BOOL bInherit = FALSE,
                  CFileException* pError = nullptr);
    // Gives a new file its name and keeps it open. With bReplace FALSE a taken name fails with
    // alreadyExists and the file stays unnamed.
    BOOL Commit(BOOL bReplace = TRUE, CFileException* pError = nullptr);
    // Gives a new file the first free name of strStem, strStem.1 … strStem.99 and keeps it open;
    // strKept gets the full path.
    BOOL KeepUnderFreeName(const CString& strStem, CString& strKept, CFileException* pError = nullptr);
    BOOL IsNew() const { return m_bNew; }

    // Reads up to nCount bytes; fewer only at the end of the file. readFailed on an error.
    UINT Read(void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Writes all nCount bytes or fails.
    BOOL Write(const void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Puts the file's data on the disk (fdatasync).
    BOOL Flush(CFileException* pError = nullptr);
    // Closes the file if it is open; a second Close does nothing. A new file not yet named gets
    // its name first, replacing what had it:
    // FALSE when that or the close itself failed (a close can report a write that failed late).
    BOOL Close(CFileException* pError = nullptr);
    // Closes a new file not yet named without naming it: it is gone, and the entry it was to
    // replace stays as it was. A named one is only closed.
    void Abort();

    ULONGLONG GetLength() const;
    // Who the open file is and what it holds now.
    BOOL GetIdentity(FILEIDENTITY& identity) const { return AfxGetFileIdentity(m_hFile, identity); }
    // The last component of the path the file was opened with, extension included.
    CString GetFileName() const;
    CString GetFilePath() const { return m_strFileName; }
    BOOL IsOpen() const { return m_hFile != HFILE_INVALID; }

    HFILE m_hFile = HFILE_INVALID;

private:
    BOOL HoldReplaced(const CString& strName, CFileException* pError);
    BOOL CreateUnnamed(CFileException* pError);
    BOOL LinkAt(const std::string& name, CFileException* pError);
    BOOL NameAs(const CString& strName, BOOL bReplace, CFileException* pError);
    BOOL ApplyMode(CFileException* pError);
    void Release();

    CString m_strFileName;
    // A new file: its folder (a descriptor of our own), its name there, the mode for a fresh
    // name, and its hidden name while it has one (empty for an O_TMPFILE not yet linked).
    BOOL m_bNew = FALSE;
    int m_hFolder = -1;
    CString m_strName;
    UINT m_nMode = 0;
    BOOL m_bInherit = FALSE;
    std::string m_strTempPrefix;
    std::string m_strTempName;
    // The regular file that the new one will replace, held locked meanwhile.
    HFILE m_hReplaced = HFILE_INVALID;
};

// Writes nCount bytes as the new file pszPath, with permission bits nMode under the umask: unnamed
// until the bytes and then its name are on the disk, so no reader finds half of it and no entry
// that had the name is written through. FALSE, with the reason, when any step failed; nothing
// is then left of the new file.
BOOL AfxWriteNewFile(LPCTSTR pszPath, const void* pData, UINT nCount, UINT nMode, CFileException* pError = nullptr);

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
