#pragma once
// What the file system says about a path, without opening it.

#include "framework/core/Types.h"

// TRUE when pszPath names an existing entry of any kind (file, folder, device...), following
// symbolic links; FALSE for an empty path, a missing entry or a path the caller may not search.
BOOL AfxPathExists(LPCTSTR pszPath);

// The kind of entry a path names, following symbolic links. Found with stat alone, so a FIFO or
// a device is told apart before anyone opens it (opening a FIFO for reading blocks until a
// writer comes).
enum AFX_FILE_KIND {
    AFX_FILE_MISSING,    // no such entry, or one the caller may not search for
    AFX_FILE_REGULAR,
    AFX_FILE_DIRECTORY,
    AFX_FILE_SPECIAL,    // FIFO, socket, character or block device
};
AFX_FILE_KIND AfxGetFileKind(LPCTSTR pszPath);


// TRUE when pszPath itself is a symbolic link (not followed).
BOOL AfxIsSymbolicLink(LPCTSTR pszPath);

// The longest file name, in bytes, that the file system of folder pszFolder takes; 255 when the
// folder cannot be asked (it does not exist yet, say).
UINT AfxGetNameMax(LPCTSTR pszFolder);

// The longest path, in bytes with its terminator, that the system takes.
constexpr UINT AFX_PATH_MAX_BYTES = 4096;
