#pragma once
// Moving bytes from one open file to another. The kernel does it where it takes the pair
// (copy_file_range: on XFS, btrfs and bcachefs the target then shares the source's extents, on
// other file systems the pages are copied without a trip through user space); otherwise, and
// silently, a 64 KiB read/write loop through the caller's buffer does.

#include "framework/core/CFile.h"

#include <functional>

constexpr UINT FILECOPY_BLOCK = 65536;
// The most the kernel moves before the caller hears of it: small enough that a stop asked for
// between slices is honoured within about a tenth of a second on a slow disk.
constexpr UINT FILECOPY_SLICE = 64 * FILECOPY_BLOCK;

// Told after every slice how many bytes it moved: a whole number of 64 KiB blocks (a slice of the
// buffer loop is one block), less only where the source ended. FALSE stops the copy there.
using FILECOPYSLICEPROC = std::function<BOOL(UINT nBytes)>;

// Copies up to nCount bytes from the current position of fileFrom to the current position of
// fileTo and leaves both positions after the bytes copied; it ends early at the end of the source
// or when onSlice returns FALSE. pBuffer holds FILECOPY_BLOCK bytes and is used only when the
// kernel refuses the pair. FALSE when a read, write or kernel copy failed: *pError then names
// the file and the reason, and onSlice has been told of the whole blocks that did arrive.
BOOL CopyFileData(CFile& fileFrom, CFile& fileTo, ULONGLONG nCount, BYTE* pBuffer, const FILECOPYSLICEPROC& onSlice,
                  CFileException* pError = nullptr);
