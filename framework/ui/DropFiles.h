#pragma once
// Files dropped on a window from a file manager. A window that accepts them (DragAcceptFiles)
// is posted WM_DROPFILES once the drop is over, with a handle to the dropped paths; the handler
// reads them with DragQueryFileW and frees the handle with DragFinish. Only local files are
// taken, and only while the window is enabled (not while it owns a modal dialog).

#include "framework/ui/CWnd.h"

struct HDROP__;
using HDROP = HDROP__*;

constexpr UINT WM_DROPFILES = 0x0233;

void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// With iFile 0xFFFFFFFF: the number of paths. With a null lpszFile: the length of path iFile.
// Otherwise copies path iFile into lpszFile (cch units with the terminator) and returns its length.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);

// void OnDropFiles(HDROP hDropInfo)
#define ON_WM_DROPFILES() \
    {WM_DROPFILES, 0, 0, 0, [](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT { AFX_THIS(p)->OnDropFiles(reinterpret_cast<HDROP>(w)); return 0; }},
