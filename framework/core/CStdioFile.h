#pragma once
// A file read as a stream of 16-bit little-endian code units in binary mode, the way the C
// runtime's wide-character input reads a file opened "rb". Unlike CFile it takes no lock, so a
// file that another program holds open, even locked, can still be read.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

class CStdioFile {
public:
    CStdioFile() = default;
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens an existing regular file for reading. A folder, a pipe or a device is refused, as a
    // file open refuses them on the platforms the system comes from; the reason goes to *pError.
    BOOL Open(LPCTSTR pszFileName, CFileException* pError = nullptr);

    // Reads code units into lpsz until after the first LF, or until nMax - 1 units, or to the end
    // of the file, and terminates them (nMax >= 2). Returns lpsz, or null when nothing was read:
    // at the end of the file, or on a read error, which also loses what that call had read. An
    // odd byte at the end of the file is not a code unit.
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    BOOL IsOpen() const { return m_hFile >= 0; }
    // Closes the file if it is open; a second Close does nothing.
    void Close();

private:
    // Next code unit into *pch; FALSE at the end of the file or on a read error.
    BOOL GetUnit(WCHAR* pch);
    // Refills the buffer; FALSE when nothing more could be read.
    BOOL Fill();

    int m_hFile = -1;
    BOOL m_bError = FALSE;
    BOOL m_bEof = FALSE;
    UINT m_nPos = 0;
    UINT m_nEnd = 0;
    BYTE m_buf[4096];
};
