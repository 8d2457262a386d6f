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

// Copies nCount bytes of fileFrom at nFrom to fileTo at nTo, neither file's position moved: in
// the kernel (copy_file_range) where it takes the pair, else through pBuffer of nBuffer bytes
// (bKernel is then cleared, so that the caller's next slices go through the buffer at once).
// The count copied, fewer only at the end of the source; CFile::readFailed on an error of either
// file, described in *pError.
UINT AfxCopyAt(CFile& fileFrom, ULONGLONG nFrom, CFile& fileTo, ULONGLONG nTo, UINT nCount, BYTE* pBuffer,
               UINT nBuffer, BOOL& bKernel, CFileException* pError = nullptr);
