/*
 * Runs Qt's directory picker behind the shell's folder-browsing calls. SHBrowseForFolder copies
 * the chosen path into a block from g_malloc, SHGetPathFromIDList copies it out again, and the
 * caller frees the block through the allocator that SHGetMalloc hands out.
 */
#include "framework/ui/FolderBrowser.h"

#include "framework/ui/PickerDialog.h"
#include "framework/ui/QtString.h"

#include <QFileDialog>
#include <cstdlib>
#include <cstring>

// An item identifier list here is the folder's path, nul-terminated.
struct ITEMIDLIST {
    WCHAR chFirst;
};

namespace {

class CShellMalloc : public IMalloc {
public:
    void* Alloc(size_t cb) override { return std::malloc(cb); }
    void Free(void* pv) override { std::free(pv); }
    // The allocator is a static object, so releasing it destroys nothing and the count stays at 1.
    UINT Release() override { return 1; }
};

CShellMalloc g_malloc;

LPITEMIDLIST MakeIDList(const CString& strPath)
{
    // Room for the terminator too: a path of 5 units takes (5 + 1) * 2 = 12 bytes.
    size_t cb = (size_t(strPath.GetLength()) + 1) * sizeof(WCHAR);
    auto* pidl = static_cast<LPITEMIDLIST>(g_malloc.Alloc(cb));
    if (pidl) std::memcpy(pidl, strPath.GetString(), cb);
    return pidl;
}

LPCWSTR PathOf(LPCITEMIDLIST pidl)
{
    return reinterpret_cast<LPCWSTR>(pidl);
}

void SetDisplayName(LPWSTR pszDisplayName, const CString& strPath)
{
    if (!pszDisplayName) return;
    int nSlash = strPath.ReverseFind(u'/');
    // A slash at the very end has no name after it, so "/" is given whole, while "/home/music"
    // gives "music".
    CString strName = nSlash >= 0 && nSlash + 1 < strPath.GetLength() ? strPath.Mid(nSlash + 1) : strPath;
    int n = std::min(strName.GetLength(), int(MAX_PATH) - 1);
    for (int i = 0; i < n; ++i) pszDisplayName[i] = strName[i];
    pszDisplayName[n] = 0;
}

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* ppMalloc)
{
    if (!ppMalloc) return E_FAIL;
    *ppMalloc = &g_malloc;
    return S_OK;
}

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* lpbi)
{
    if (!lpbi) return nullptr;
    AFX_PICKER_REQUEST request{TRUE, CString(lpbi->lpszTitle), {}, lpbi->hwndOwner};
    if (lpbi->pidlRoot) request.strFolder = CString(PathOf(lpbi->pidlRoot));
    CString strPath;
    auto setup = [&](QFileDialog& dialog) {
        dialog.setWindowTitle(AfxToQString(request.strTitle));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    };
    if (!AfxRunPicker(request, setup, strPath)) return nullptr;
    SetDisplayName(lpbi->pszDisplayName, strPath);
    lpbi->iImage = 0;
    return MakeIDList(strPath);
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR pszPath)
{
    if (!pszPath) return FALSE;
    // Cleared before the other checks, so that the failures below leave an empty text.
    pszPath[0] = 0;
    if (!pidl) return FALSE;
    size_t n = std::char_traits<char16_t>::length(PathOf(pidl));
    // The terminator counts, so the longest path that fits has AFX_MAX_PATH - 1 units.
    if (n == 0 || n + 1 > AFX_MAX_PATH) return FALSE;
    std::memcpy(pszPath, PathOf(pidl), (n + 1) * sizeof(WCHAR));
    return TRUE;
}
