#pragma once
// The shell's folder browser: SHBrowseForFolder returns an item identifier list for the chosen
// folder (null on cancel), SHGetPathFromIDList turns it into a path, and the list is freed with
// the shell's allocator (SHGetMalloc).

#include "framework/ui/UserDefs.h"

#include <cstddef>

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT NOERROR = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

class IMalloc {
public:
    virtual void* Alloc(size_t cb) = 0;
    virtual void Free(void* pv) = 0;
    virtual UINT Release() = 0;

protected:
    ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;

using BFFCALLBACK = int (*)(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;   // every folder here is a file-system folder
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;

struct BROWSEINFO {
    HWND hwndOwner;           // disabled while the browser runs; null leaves every window usable
    LPCITEMIDLIST pidlRoot;   // where browsing starts; null: where the last picker was answered
    LPWSTR pszDisplayName;    // MAX_PATH units; receives the chosen folder's own name
    LPCWSTR lpszTitle;        // the words shown above the folders
    UINT ulFlags;
    BFFCALLBACK lpfn;         // not supported: must be null
    LPARAM lParam;
    int iImage;
};

HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* lpbi);
// pszPath holds AFX_MAX_PATH units. FALSE, with an empty text, when the list names no folder or
// its path does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR pszPath);
