#pragma once
// Reading and writing an open file at a given offset, without moving its position.

#include "framework/core/CFile.h"

// Reads up to nCount bytes at nOffset; fewer only at the end of the file. CFile::readFailed on
// an error, described in *pError.
UINT AfxReadAt(CFile& file, void* pBuf, UINT nCount, ULONGLONG nOffset, CFileException* pError = nullptr);

// Writes all nCount bytes at nOffset or fails.
BOOL AfxWriteAt(CFile& file, const void* pBuf, UINT nCount, ULONGLONG nOffset, CFileException* pError = nullptr);

// Moves the file's position to nOffset.
BOOL AfxSeekFile(CFile& file, ULONGLONG nOffset, CFileException* pError = nullptr);
