#pragma once
// What the file system says about a path, without opening it.

#include "framework/core/Types.h"

// TRUE when pszPath names an existing entry of any kind (file, folder, device...), following
// symbolic links; FALSE for an empty path, a missing entry or a path the caller may not search.
BOOL AfxPathExists(LPCTSTR pszPath);

// TRUE when pszPath names a regular file (following symbolic links); FALSE for a folder, a
// device, a pipe, a socket, a missing entry or an empty path.
BOOL AfxIsRegularFile(LPCTSTR pszPath);
