/*
 * Hands out shared standard cursors, remembers the shape last set, and copies and frees icon
 * handles, which are the same HICON__ objects as cursors.
 */
#include "framework/ui/Cursor.h"

#include "framework/ui/IconImpl.h"

namespace {
HCURSOR g_hCursorSet = nullptr;
HCURSOR g_hCurrent = nullptr;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    if (hInstance != nullptr || !IS_INTRESOURCE(lpCursorName)) return nullptr;
    // Static, so every call returns the same address; DestroyIcon relies on that when it compares
    // handles.
    static HICON__ arrow{QIcon(), QCursor(Qt::ArrowCursor), true};
    static HICON__ hand{QIcon(), QCursor(Qt::PointingHandCursor), true};
    switch (UINT(std::uintptr_t(lpCursorName))) {
    case IDC_ARROW_ID: return &arrow;
    case IDC_HAND_ID: return &hand;
    default: return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR hPrev = g_hCurrent;
    g_hCurrent = hCursor;
    // Kept apart from g_hCurrent so that clearing it in AfxTakeCursorSet does not lose the
    // previous shape that the next call returns.
    g_hCursorSet = hCursor;
    return hPrev;
}

HCURSOR AfxTakeCursorSet(bool bClear)
{
    HCURSOR h = g_hCursorSet;
    if (bClear) g_hCursorSet = nullptr;
    return h;
}

HICON CopyIcon(HICON hIcon)
{
    if (!hIcon) return nullptr;
    auto* hCopy = new HICON__(*hIcon);
    // A copy of a shared cursor must not inherit the flag, or DestroyIcon would refuse to delete
    // it.
    hCopy->bShared = false;
    return hCopy;
}

BOOL DestroyIcon(HICON hIcon)
{
    // Standard cursors are shared statics and are never destroyed; copies come from CopyIcon.
    if (!hIcon || hIcon->bShared || hIcon == LoadCursorW(nullptr, IDC_ARROW) || hIcon == LoadCursorW(nullptr, IDC_HAND))
        return FALSE;
    delete hIcon;
    return TRUE;
}
