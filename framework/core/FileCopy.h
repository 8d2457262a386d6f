#pragma once
// Moving bytes from one open file to another. The kernel does it where it takes the pair
// (copy_file_range: on XFS, btrfs and bcachefs the target then shares the source's extents, on
// other file systems the pages are copied without a trip through user space); otherwise, and
// silently, a 64 KiB read/write loop through the caller's buffer does.

#include "framework/core/CFile.h"

#include <chrono>
#include <functional>

constexpr UINT FILECOPY_BLOCK = 65536;
// The kernel's first slice of a run: a few MiB, so that a slow disk is heard of at once.
constexpr UINT FILECOPY_FIRST_SLICE = 64 * FILECOPY_BLOCK;
// The largest slice: 1 GiB, which a reflinking file system remaps in a millisecond or two.
constexpr UINT FILECOPY_LARGEST_SLICE = 16384 * FILECOPY_BLOCK;

// The length of the kernel's slices, bounded by time rather than bytes: a slice doubles while
// one of its length would return well within the cancel budget, and shrinks to the length that
// fits when one was slow. One pace serves a whole run, so that every chip after the first starts
// at the speed the medium has shown.
class CCopyPace {
public:
    // A slice that took less than this, scaled to a whole slice, lets the next one double.
    static constexpr std::chrono::milliseconds growBelow{10};
    // One that took more brings the next one down to the length that takes targetTime.
    static constexpr std::chrono::milliseconds shrinkAbove{40};
    static constexpr std::chrono::milliseconds targetTime{20};

    // Bytes the next slice asks for: whole blocks, from one block to FILECOPY_LARGEST_SLICE.
    UINT GetSlice() const { return m_nSlice; }
    // A slice moved nBytes in elapsed (fewer than GetSlice where the copy ended).
    void Observe(UINT nBytes, std::chrono::nanoseconds elapsed);

private:
    UINT m_nSlice = FILECOPY_FIRST_SLICE;
};

// Told after every slice how many bytes it moved: a whole number of 64 KiB blocks (a slice of the
// buffer loop is one block), less only where the source ended. FALSE stops the copy there.
using FILECOPYSLICEPROC = std::function<BOOL(UINT nBytes)>;

// Copies up to nCount bytes from the current position of fileFrom to the current position of
// fileTo and leaves both positions after the bytes copied; it ends early at the end of the source
// or when onSlice returns FALSE. The kernel's slices follow pace, which learns from each of them.
// pBuffer holds FILECOPY_BLOCK bytes and is used only when the kernel refuses the pair. FALSE when
// a read, write or kernel copy failed: *pError then names the file and the reason, and onSlice
// has been told of the whole blocks that did arrive.
BOOL CopyFileData(CFile& fileFrom, CFile& fileTo, ULONGLONG nCount, BYTE* pBuffer, CCopyPace& pace,
                  const FILECOPYSLICEPROC& onSlice, CFileException* pError = nullptr);

// The answers by which the kernel declines a pair it cannot copy (other file systems, devices,
// an output opened for appending, an old kernel); the bytes then go through a buffer. EPERM,
// EACCES, ENOTTY and ETXTBSY are refusals only before any byte moved (bNothingMoved): a seccomp
// filter or a file system without the call answers so at once, while later they are real failures.
bool AfxIsCopyRefusal(int nErrno, bool bNothingMoved);

// How AfxSendFileToStream ended.
enum class StreamSendEnd {
    done,          // every byte asked for was sent
    endOfFile,     // the file ended first
    stopped,       // onSlice returned FALSE
    fileFailed,    // reading the file failed: *pError says why
    streamFailed,  // writing the stream failed (a closed pipe, a full disk): nStreamError is the errno
};

// Sends up to nCount bytes from the current position of file to the stream nStream (standard
// output: a pipe, a file, a terminal), leaving file's position after the bytes sent (nSent).
// sendfile moves them where the kernel takes the pair, else a read/write loop through pBuffer
// (FILECOPY_BLOCK bytes) does. Slices are at most one block, each written once the stream has
// room; onSlice is told of every slice, and asked with 0 whenever the stream had no room for a
// while or a signal came, so that a stalled reader never keeps a cancel waiting. FALSE from it
// stops the send.
StreamSendEnd AfxSendFileToStream(CFile& file, int nStream, ULONGLONG nCount, BYTE* pBuffer,
                                  const FILECOPYSLICEPROC& onSlice, ULONGLONG& nSent, CFileException* pError,
                                  int& nStreamError);
