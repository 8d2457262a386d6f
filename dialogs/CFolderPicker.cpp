/*
 * Runs the shell's folder browser and turns the item list it returns into a path.
 */
#include "dialogs/CFolderPicker.h"

#include "framework/ui/FolderBrowser.h"

CFolderPicker::CFolderPicker() = default;

CFolderPicker::~CFolderPicker() = default;

BOOL CFolderPicker::Browse()
{
    LPMALLOC pMalloc = nullptr;
    if (SHGetMalloc(&pMalloc) != NOERROR) return FALSE;

    WCHAR szDisplayName[MAX_PATH];
    BROWSEINFO bi{};
    bi.hwndOwner = nullptr;
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = szDisplayName;
    bi.lpszTitle = u"Select folder for destination files:";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    bi.lpfn = nullptr;
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    // Null when the user cancels; only the allocator needs releasing then.
    if (!pidl) {
        pMalloc->Release();
        return FALSE;
    }

    WCHAR szPath[AFX_MAX_PATH];
    BOOL bFound = SHGetPathFromIDList(pidl, szPath);
    m_strPath = szPath;
    // The caller owns the item list, which must go back to the shell's allocator before that
    // interface is released.
    pMalloc->Free(pidl);
    pMalloc->Release();
    return bFound;
}
