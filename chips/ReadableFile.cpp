#include "chips/ReadableFile.h"

#include "framework/core/CFile.h"
#include "framework/core/FileStatus.h"

BOOL IsNotRegularFile(const CString& strPath)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    return kind == AFX_FILE_DIRECTORY || kind == AFX_FILE_SPECIAL;
}

FileVerdict OpenReadableFile(const CString& strPath, CFile& file, CFileException* pError)
{
    if (IsNotRegularFile(strPath)) return FileVerdict::notRegular;
    return file.Open(strPath, CFile::modeRead, pError) ? FileVerdict::ok : FileVerdict::fileError;
}

READABLEFILE CheckReadableFile(const CString& strPath)
{
    READABLEFILE result{};
    CFile file;
    result.verdict = OpenReadableFile(strPath, file, &result.error);
    if (result.verdict != FileVerdict::ok) return result;
    result.strFileName = file.GetFileName();
    LARGE_INTEGER size{};
    GetFileSizeEx(file.m_hFile, &size);
    result.nSize = ULONGLONG(size.QuadPart);
    return result;
}
