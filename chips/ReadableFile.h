#pragma once
// The check a front end makes on every file it is about to read (a split's source, a chosen
// header chip, each chip of a set): it must be a regular file, and it must open as a worker will
// open it. A FIFO, a device or a folder is refused before anything opens it, so the window never
// blocks in an open and no worker is started on it.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

class CFile;

enum class FileVerdict {
    ok,
    notRegular,  // a folder, FIFO, socket or device
    fileError,   // it would not open or read; the exception names the file and the cause
};

struct READABLEFILE {
    FileVerdict verdict;
    ULONGLONG nSize;         // its 64-bit size, when ok
    UINT nMode;              // its permission bits, when ok
    CString strFileName;     // the last component of its path, extension included
    CFileException error;    // when fileError
};

// TRUE when strPath names something that is not a regular file (a folder, FIFO, socket or device),
// found without opening it. A missing path is not refused here: its open says why it failed.
BOOL IsNotRegularFile(const CString& strPath);

// Whether a symbolic link at the file's own name is followed. A source may be a link the user
// chose; a chip or a header chip is a file of the set, and a link there would join bytes from
// anywhere, so it is refused (fileError, symbolicLink).
enum class Links { follow, refuse };

// Refuses strPath unopened when it is not a regular file, else opens it into file for reading
// (with the lock every open takes); a failed open is fileError, described in *pError.
FileVerdict OpenReadableFile(const CString& strPath, CFile& file, CFileException* pError, Links links = Links::follow);

// Opens strPath for reading (with the lock every open takes, so a file held by another program
// is refused as a sharing violation), takes its size and closes it again.
READABLEFILE CheckReadableFile(const CString& strPath, Links links = Links::follow);
