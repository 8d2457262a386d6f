#pragma once
// A file read in order, from its start or from an offset, without the exclusive lock that CFile takes, so that a
// reader can follow a file this process is still writing. Only regular files are opened, and the
// open never blocks (a FIFO or a device put in a file's place is refused, not waited on).

#include "framework/core/CFileException.h"
#include "framework/core/CFolder.h"
#include "framework/core/CString.h"

class CSequentialReader {
public:
    // What Read returns when the read failed (as opposed to 0 at the end of the file).
    static constexpr UINT readFailed = 0xFFFFFFFFu;

    CSequentialReader() = default;
    ~CSequentialReader();
    CSequentialReader(const CSequentialReader&) = delete;
    CSequentialReader& operator=(const CSequentialReader&) = delete;

    // FALSE, with the reason in *pError when given, when the file will not open or is not a
    // regular file (EISDIR for a folder, EINVAL for anything else).
    BOOL Open(LPCTSTR pszFileName, CFileException* pError = nullptr);
    // Reads up to nCount bytes; fewer only at the end of the file. readFailed on an error.
    UINT Read(void* lpBuf, UINT nCount, CFileException* pError = nullptr);
    // Moves to nOffset bytes from the start; FALSE with the reason in *pError when it cannot.
    BOOL Seek(ULONGLONG nOffset, CFileException* pError = nullptr);
    void Close();

    BOOL IsOpen() const { return m_fd >= 0; }
    // Who the open file is, and what it holds now; FALSE when not open.
    BOOL GetIdentity(FILEIDENTITY& identity) const { return AfxGetFileIdentity(m_fd, identity); }
    ULONGLONG GetLength() const;

private:
    int m_fd = -1;
    CString m_strFileName;
};
