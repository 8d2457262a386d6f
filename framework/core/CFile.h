#pragma once
// A file opened for binary reading or writing. Every open of a regular file takes an exclusive lock,
// so a second open of a file that is held open fails with a sharing violation.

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
        modeNoTruncate = 0x2000,
    };
    // What Read returns when the read failed (as opposed to 0 at the end of the file).
    static constexpr UINT readFailed = 0xFFFFFFFFu;

    CFile() = default;
    // Opens or throws CFileException.
    CFile(LPCTSTR pszFileName, UINT nOpenFlags);
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens without throwing: FALSE on failure, with the reason in *pError when given.
    BOOL Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; fewer only at the end of the file. readFailed on an error.
    UINT Read(void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Writes all nCount bytes or fails.
    BOOL Write(const void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Closes the file if it is open; a second Close does nothing.
    BOOL Close(CFileException* pError = nullptr);

    ULONGLONG GetLength() const;
    // The last component of the path the file was opened with, extension included.
    CString GetFileName() const;
    CString GetFilePath() const { return m_strFileName; }
    BOOL IsOpen() const { return m_hFile != HFILE_INVALID; }

    HFILE m_hFile = HFILE_INVALID;

private:
    CString m_strFileName;
};

// The 64-bit size of an open file.
BOOL GetFileSizeEx(HFILE hFile, LARGE_INTEGER* pFileSize);
