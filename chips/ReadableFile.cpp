/*
 * Opens a file for reading only after ruling out what should not be opened, and reports name, size
 * and mode from the handle it opened.
 */
#include "chips/ReadableFile.h"

#include "framework/core/CFile.h"
#include "framework/core/FileStatus.h"

BOOL IsNotRegularFile(const CString& strPath)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    return kind == AFX_FILE_DIRECTORY || kind == AFX_FILE_SPECIAL;
}

FileVerdict OpenReadableFile(const CString& strPath, CFile& file, CFileException* pError, Links links)
{
    const UINT nFlags = links == Links::refuse ? CFile::modeRead | CFile::modeNoFollow : CFile::modeRead;
    // Tested before the kind, so a refused link gives fileError even when it leads to a folder.
    // modeNoFollow still covers a link put there after this test.
    if (links == Links::refuse && AfxIsSymbolicLink(strPath)) {
        if (pError) *pError = CFileException(CFileException::symbolicLink, 0, strPath);
        return FileVerdict::fileError;
    }
    // Comes before Open because opening a FIFO for reading can block until a writer appears.
    if (IsNotRegularFile(strPath)) return FileVerdict::notRegular;
    return file.Open(strPath, nFlags, pError) ? FileVerdict::ok : FileVerdict::fileError;
}

READABLEFILE CheckReadableFile(const CString& strPath, Links links)
{
    READABLEFILE result{};
    CFile file;
    result.verdict = OpenReadableFile(strPath, file, &result.error, links);
    if (result.verdict != FileVerdict::ok) return result;
    result.strFileName = file.GetFileName();
    LARGE_INTEGER size{};
    GetFileSizeEx(file.m_hFile, &size);
    result.nSize = ULONGLONG(size.QuadPart);
    FILEIDENTITY identity;
    result.nMode = file.GetIdentity(identity) ? identity.nMode : 0600;
    return result;
}
