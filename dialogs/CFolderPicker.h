#pragma once
// The destination-folder picker of both dialogs: the shell's folder browser, with no owner.

#include "framework/core/CString.h"

class CFolderPicker {
public:
    CFolderPicker();
    virtual ~CFolderPicker();

    // Shows the browser. TRUE leaves the chosen folder's full path in m_strPath; FALSE means
    // nothing was chosen or the choice has no file-system path, and m_strPath is not to be used.
    BOOL Browse();

    CString m_strPath;
};
