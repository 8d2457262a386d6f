#include "chips/ReadableFile.h"

#include "framework/core/CFile.h"
#include "framework/core/FileStatus.h"

BOOL IsNotRegularFile(const CString& strPath)
{
    const AFX_FILE_KIND kind = AfxGetFileKind(strPath);
    return kind == AFX_FILE_DIRECTORY || kind == AFX_FILE_SPECIAL;
}

READABLEFILE CheckReadableFile(const CString& strPath)
{
    READABLEFILE result{};
    if (IsNotRegularFile(strPath)) {
        result.verdict = FileVerdict::notRegular;
        return result;
    }
    CFile file;
    if (!file.Open(strPath, CFile::modeRead, &result.error)) {
        result.verdict = FileVerdict::fileError;
        return result;
    }
    result.strFileName = file.GetFileName();
    LARGE_INTEGER size{};
    GetFileSizeEx(file.m_hFile, &size);
    result.nSize = ULONGLONG(size.QuadPart);
    result.verdict = FileVerdict::ok;
    return result;
}
